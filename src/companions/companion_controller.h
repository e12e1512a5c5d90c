#pragma once

#include <QHash>
#include <QList>
#include <QUuid>

#include "app/model/workspace_model.h"
#include "platform/geometry.h"

namespace ordivo {

class AppState;
class CompanionPanel;
class FloatingPanel;

// Keeps one floating panel over every notes, tasks, drying and windows
// companion slot of the active workspace on the present screens, and the
// window catalog's "tira" picture watch running while a windows companion
// is shown. Main thread only.
class CompanionController final {
  public:
    // The catalog watch of the windows companion and its interval.
    static constexpr const char* watchName = "tira";
    static constexpr double watchEvery = 5;

    explicit CompanionController(AppState& state);
    ~CompanionController();
    CompanionController(const CompanionController&) = delete;
    CompanionController& operator=(const CompanionController&) = delete;

    // Places the panels of the shown layouts: new panels for new slots, a
    // new frame for the others (their content is kept, so a divider drag
    // can call this at every step), and none for slots that went away.
    void refresh();

    // The panel of a companion slot; none when it has none.
    FloatingPanel* panel(const QUuid& slot) const;
    QList<QUuid> panelSlots() const { return panels_.keys(); }
    // The content a slot's panel shows; none when it has no panel.
    CompanionPanel* content(const QUuid& slot) const;

    // Whether a slot's companion is shown on a panel of its own (the
    // terminal is a window of its own instead).
    static bool hasPanel(const Slot& slot);

  private:
    void place(const Slot& slot, const Rect& frame);
    void updateWatch();
    // Orders the panel out and deletes it once the event in hand (maybe a
    // click in it) is over.
    static void drop(FloatingPanel* panel);

    AppState& state_;
    QHash<QUuid, FloatingPanel*> panels_;
};

}  // namespace ordivo
