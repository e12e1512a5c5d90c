#pragma once

#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

#include "app/app_state.h"
#include "app/model/workspace_model.h"
#include "app/screens.h"

namespace ordivo {

// What the edit toolbar of one screen shows and what its controls do,
// without pixels. Everything is read from AppState at the time of asking.
class EditToolbarModel {
  public:
    // The part between the mode picker and "Listo".
    enum class Middle { stripHint, gridTools, windowsHint };

    // Which of the split and merge buttons take clicks.
    struct Buttons {
        bool splitColumns = false;
        bool splitRows = false;
        bool merge = false;
        friend bool operator==(const Buttons&, const Buttons&) = default;
    };

    static QString stripHint();
    static QString windowsHint();

    EditToolbarModel(AppState& state, const QString& screenKey)
        : state_(state), screenKey_(screenKey) {}

    AppState& state() const { return state_; }
    const QString& screenKey() const { return screenKey_; }
    // The listed screen with this key; none draws no toolbar.
    std::optional<Screen> screen() const;
    // The active workspace's layout for the screen on the desktop it shows.
    std::optional<ScreenLayout> layout() const;
    bool strip() const;
    // The selected slots that belong to this screen's layout.
    QSet<QUuid> selection() const;

    Middle middle() const;
    // The strip button's help text, which says what a click does.
    QString stripHelp() const;
    Buttons buttons() const;

    // The strip button: a strip back to its grid, a grid into a strip.
    void toggleStrip();
    // The mode picker.
    void setMode(AppState::Mode mode);
    // Halves one selected slot (the first of the layout's order).
    void split(ScreenLayout::Axis axis);
    // Joins the selected slots when the layout accepts it.
    void merge();
    // Applies the change to a copy of the screen's layout, stores it (also
    // unchanged) and empties the selection. No layout: nothing happens.
    void edit(const std::function<void(ScreenLayout&)>& change);
    // "Listo": edit mode off, then the selection emptied.
    void done();

  private:
    AppState& state_;
    QString screenKey_;
};

}  // namespace ordivo
