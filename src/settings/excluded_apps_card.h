#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "settings/card.h"

class QMenu;
class QVBoxLayout;

namespace ordivo {

class AppState;
class GlassButton;

// The applications the window engine leaves alone, as the card shows and
// offers them.
namespace ExcludedApps {

struct Candidate {
    QString bundle;
    QString name;
    friend bool operator==(const Candidate&, const Candidate&) = default;
};

// The installed application's name as the file browser shows it; the
// identifier itself when no application is installed for it.
QString displayName(const QString& bundle);

// The running applications that can still be excluded: regular ones other
// than this process, with an identifier, neither the companions' terminal
// nor already in `excluded`; by name, ignoring case, in the system's order
// where names compare equal.
QList<Candidate> candidates(const QStringList& excluded);

}  // namespace ExcludedApps

// "Apps que Ordivo no toca": one row per excluded application with its
// remove button, and the menu of open applications to add.
class ExcludedAppsCard : public Card {
    Q_OBJECT
  public:
    explicit ExcludedAppsCard(AppState& state, QWidget* parent = nullptr);

    GlassButton* addButton() const { return add_; }
    // The menu as it stands; its items are made afresh each time it opens.
    QMenu* addMenu() const { return menu_; }
    // Fills the menu with the candidates of now.
    void fillMenu();
    // The rows' widgets, in the list's order.
    QList<QWidget*> rowWidgets() const { return rowWidgets_; }

  private:
    void rebuildRows();
    QWidget* row(const QString& bundle);

    AppState& state_;
    QVBoxLayout* rows_;
    QList<QWidget*> rowWidgets_;
    GlassButton* add_;
    QMenu* menu_;
};

}  // namespace ordivo
