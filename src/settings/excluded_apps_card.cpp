/*
 * Lets the user name applications whose windows are left alone, picked from those running now.
 * AppState holds the list, and the card does not edit its rows on a click: a menu pick or a remove
 * button calls setExcluded(), and excludedAppsChanged then runs rebuildRows(). The menu is filled
 * anew each time it is about to open.
 */
#include "settings/excluded_apps_card.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/app_state.h"
#include "app/model/workspace_model.h"
#include "app/panels/app_icons.h"
#include "companions/tab_bar_model.h"
#include "platform/platform.h"
#include "settings/settings_cards.h"
#include "style/field_style.h"
#include "style/glass_button.h"
#include "style/glass_menu.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace ExcludedApps {

// Falls back to the identifier, so an application without a known installed name still has a
// readable row and can be removed.
QString displayName(const QString& bundle) {
    return installedAppName(bundle).value_or(bundle);
}

QList<Candidate> candidates(const QStringList& excluded) {
    const Applications& apps = Platform::current().apps();
    const std::int32_t own = apps.currentProcess().pid;
    QList<Candidate> out;
    for (const RunningApplication& app : apps.running()) {
        // The identifier is what gets stored, so a process without one cannot be offered. Ordivo
        // itself is skipped by its process id.
        if (!app.isRegular() || app.pid == own || app.bundleIdentifier.isEmpty()) continue;
        const QString& bundle = app.bundleIdentifier;
        if (bundle == kGhosttyBundleID || excluded.contains(bundle)) continue;
        // One entry per application, however many processes it runs.
        if (std::any_of(out.cbegin(), out.cend(),
                        [&](const Candidate& c) { return c.bundle == bundle; }))
            continue;
        out.append({bundle, displayName(bundle)});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names compare without regard to case, so "calc" comes before "Files". The stable sort leaves
    // equal names in the order in which they were running.
    std::stable_sort(out.begin(), out.end(), [&](const Candidate& a, const Candidate& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return out;
}

}  // namespace ExcludedApps

ExcludedAppsCard::ExcludedAppsCard(AppState& state, QWidget* parent)
    : Card(QStringLiteral("Apps que Ordivo no toca"), std::nullopt, parent),
      state_(state),
      rows_(new QVBoxLayout),
      add_(new GlassButton(GlassButtonStyle{false}, QStringLiteral("Agregar una app abierta"),
                           QStringLiteral("plus"))),
      menu_(new GlassMenu(this)) {
    QLabel* caption = makeInkLabel(
        QStringLiteral("Sus ventanas quedan libres: no entran a ninguna casilla ni a la cinta. "
                       "Siguen apareciendo en el cajón, Alt+Tab y la paleta."),
        11.5, QFont::Normal, Theme::Ink::tertiary(), nullptr);
    caption->setWordWrap(true);
    addRow(caption);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(rowSpacing);
    // The empty column joins the card before rebuildRows() runs, so that rows made without a
    // parent get the card as theirs when added.
    addRow(rows_);
    add_->setMenu(menu_);
    auto* addLine = new QHBoxLayout;
    addLine->addWidget(add_);
    addLine->addStretch(1);
    addRow(addLine);
    connect(menu_, &QMenu::aboutToShow, this, &ExcludedAppsCard::fillMenu);
    connect(&state_, &AppState::excludedAppsChanged, this, &ExcludedAppsCard::rebuildRows);
    rebuildRows();
}

void ExcludedAppsCard::fillMenu() {
    // Removes the entries of the last opening, which would otherwise pile up beside the new ones.
    menu_->clear();
    for (const ExcludedApps::Candidate& c : ExcludedApps::candidates(state_.excludedApps())) {
        // Verbatim: an ampersand is no shortcut mark here.
        QAction* item = menu_->addAction(QString(c.name).replace(u'&', QStringLiteral("&&")));
        item->setData(c.bundle);
        // The identifier is copied into the callback, since the candidate list is gone once the
        // loop ends.
        connect(item, &QAction::triggered, this,
                [this, bundle = c.bundle] { state_.setExcluded(bundle, true); });
    }
}

void ExcludedAppsCard::rebuildRows() {
    for (QWidget* w : std::as_const(rowWidgets_)) {
        // This may run inside the click of a button on one of these rows. Deleting it on the spot
        // would destroy the sender in the middle of its signal, so it is hidden now and deleted
        // later.
        w->hide();
        w->deleteLater();
    }
    rowWidgets_.clear();
    for (const QString& bundle : state_.excludedApps()) {
        QWidget* w = row(bundle);
        rows_->addWidget(w);
        rowWidgets_.append(w);
    }
    // The removed rows leave at the end of this turn; the layout shows none
    // of them meanwhile.
    for (int i = rows_->count() - 1; i >= 0; --i) {
        // Going backwards keeps the indices valid during removal. With old rows at 0 and 1 and new
        // ones at 2 and 3, it keeps 3 and 2, then takes out 1 and 0.
        QWidget* w = rows_->itemAt(i)->widget();
        if (w && !rowWidgets_.contains(w)) rows_->removeWidget(w);
    }
    updateGeometry();
}

// The row comes back without a parent; the caller must add it to the layout, which gives it one.
QWidget* ExcludedAppsCard::row(const QString& bundle) {
    const QString name = ExcludedApps::displayName(bundle);
    auto* holder = new QWidget;
    holder->setObjectName(bundle);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* icon = new QLabel;
    icon->setFixedSize(20, 20);
    // Passing the pixel ratio keeps the icon sharp: at ratio 2, a 20-point icon asks for 40
    // pixels.
    icon->setPixmap(AppIcons::icon(bundle).pixmap(QSize(20, 20), devicePixelRatioF()));
    line->addWidget(icon);
    QLabel* title = makeInkLabel(name, 13, QFont::Medium, Theme::Ink::primary(), nullptr);
    // A label guesses the format of its text by default; a name that looks like markup must appear
    // as written.
    title->setTextFormat(Qt::PlainText);
    line->addWidget(title, 1);
    auto* remove = new QPushButton;
    remove->setFlat(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setIcon(Symbols::icon(QStringLiteral("xmark"), Theme::Ink::tertiary()));
    remove->setIconSize(QSize(14, 14));
    remove->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    remove->setToolTip(QStringLiteral("Volver a acomodarla"));
    // The button has only an icon, so screen readers need this text to tell one row's button from
    // another's.
    remove->setAccessibleName(QStringLiteral("Quitar %1 de la lista").arg(name));
    connect(remove, &QPushButton::clicked, this,
            [this, bundle] { state_.setExcluded(bundle, false); });
    line->addWidget(remove);
    return holder;
}

QWidget* makeExcludedAppsCard(AppState& state, QWidget* parent) {
    return new ExcludedAppsCard(state, parent);
}

}  // namespace ordivo
