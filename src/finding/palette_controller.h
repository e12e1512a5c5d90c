#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

#include "app/model/workspace_model.h"
#include "app/screens.h"
#include "engine/window_index.h"
#include "finding/palette_action.h"

namespace ordivo {

class AppState;
class FloatingPanel;
class PaletteView;

// The palette, "Paleta": a search panel over the monitor under the pointer
// listing commands for the slot the user works in, the catalog's windows and
// the installed applications. Choosing an entry closes the panel and runs
// it. Main thread; the state owns it for the whole run.
class PaletteController final : public QObject {
    Q_OBJECT
  public:
    using Action = PaletteAction;

    // The palette's window level: above the floating panels, with the drawer
    // and the switcher.
    static constexpr int panelLevel = 5;

    explicit PaletteController(AppState& state);
    ~PaletteController() override;

    // Builds a new panel on the monitor under the pointer (else the main
    // one) and gives it the keyboard; the catalog is asked for a fresh list,
    // whose windows replace the panel's when it arrives, if that panel is
    // still the open one. Nothing without a monitor.
    void open();
    // The panel exists and is shown.
    bool isOpen() const;
    // Orders the panel out and drops it; nothing when none is open.
    void close();

    // The command entries for the slot the user works in (none: no slot).
    QList<Action> actions(const std::optional<QUuid>& slot) const;
    // The header chip: "Casilla <p> · <monitor>", or "Sin casilla activa".
    QString context(const std::optional<QUuid>& slot) const;
    // One entry per installed application.
    QList<Action> appActions() const;
    // One entry per listed window, in the order given.
    QList<Action> windowActions(const QList<WindowIndex::Item>& items) const;

    // The open panel and its view; none while closed.
    FloatingPanel* panel() const { return panel_.get(); }
    PaletteView* view() const;

  private:
    QList<Action> stripActions(const QUuid& strip, const Screen& monitor) const;
    // The kind of the companion docked beside the slot; none when none is.
    std::optional<Companion> openCompanion(const QUuid& slot) const;
    QList<Action> companionActions(const QUuid& slot, std::optional<Companion> open) const;
    QList<Action> workspaceActions() const;
    QList<Action> generalActions() const;

    // What the entries' callbacks hold: they do nothing once the controller is gone.
    QPointer<const PaletteController> guard() const { return this; }

    AppState& state_;
    std::unique_ptr<FloatingPanel> panel_;
    // The panel closed last. It may be closing from one of its own key
    // handlers, so it is deleted only when the next one goes.
    std::unique_ptr<FloatingPanel> closed_;
};

}  // namespace ordivo
