/*
 * Builds the settings card that lists the workspaces and keeps it in step with the application
 * state. Clicks and typing go to AppState; the card listens for its library and screen signals and
 * answers with sync, which matches row widgets to workspaces by id and calls refresh on each.
 * refresh copies the stored workspace into the row and derives what its parts show, with help from
 * WorkspacesCardModel. The row's two open flags live only in the widget, so they last as long as
 * the row does.
 */
#include "settings/workspaces_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "platform/platform.h"
#include "settings/settings_cards.h"
#include "settings/settings_controls.h"
#include "settings/slot_apps_editor.h"
#include "settings/workspace_actions_editor.h"
#include "style/field_style.h"
#include "style/glass_button.h"
#include "style/key_caps.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

namespace Model = WorkspacesCardModel;

AppIconStrip::AppIconStrip(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AppIconStrip::setApps(const QList<Model::SavedApp>& apps) {
    // sync refreshes the rows on each library or screen signal, so an unchanged list returns here
    // before icons are looked up again.
    if (apps == apps_) return;
    apps_ = apps;
    icons_.clear();
    const Applications& platformApps = Platform::current().apps();
    // icons_ runs parallel to apps_: painting and the tooltip lookup share one index through
    // iconRect.
    for (const Model::SavedApp& app : apps_) icons_.append(platformApps.iconForFile(app.location));
    updateGeometry();
    update();
}

// n icons need n * 24 - 6 points, the last having no gap after it, so one gap is added before
// dividing: width 90 gives 96 / 24 = 4 columns, and 89 gives 3. The minimum of 1 keeps the
// divisions by the column count valid.
int AppIconStrip::columns(int width) const {
    return std::max(1, (width + spacing) / (side + spacing));
}

int AppIconStrip::heightForWidth(int width) const {
    if (apps_.isEmpty()) return 0;
    const int cols = columns(width);
    // Rounds up: 9 icons in 4 columns take (9 + 3) / 4 = 3 rows, which are 3 * 18 + 2 * 6 = 66
    // high.
    const int rows = int((apps_.size() + cols - 1) / cols);
    return rows * side + (rows - 1) * spacing;
}

// Asks for one row: 3 apps give a width of 72, where columns yields 78 / 24 = 3, so the height is
// 18. An empty strip asks for 0 by 0.
QSize AppIconStrip::sizeHint() const {
    const int w = int(apps_.size()) * (side + spacing);
    return QSize(w, heightForWidth(std::max(w, side)));
}

// Cells lie 24 apart and fill row by row: with 4 columns, index 5 lands in column 1 of row 1, at
// (24, 24).
QRect AppIconStrip::iconRect(int index) const {
    const int cols = columns(width());
    return QRect((index % cols) * (side + spacing), (index / cols) * (side + spacing), side, side);
}

void AppIconStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < icons_.size(); ++i) {
        const QRect r = iconRect(i);
        // A null icon still takes its cell as a pale square, so the others keep their places.
        if (icons_[i].isNull()) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::white(0.13));
            p.drawRoundedRect(QRectF(r), 4, 4);
        } else {
            icons_[i].paint(&p, r);
        }
    }
}

bool AppIconStrip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (int i = 0; i < apps_.size(); ++i) {
            if (iconRect(i).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), apps_[i].fileName, this, iconRect(i));
                return true;
            }
        }
        QToolTip::hideText();
        // Between icons the event is ignored, which lets the parent offer a help text of its own.
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

// Of the stored workspace only the name is shown here; the rest waits for refresh, so whoever
// makes a row must call it, as sync does. The row holds a reference to the state, which must
// outlive it.
WorkspaceRow::WorkspaceRow(AppState& state, const Workspace& workspace, QWidget* parent)
    : QWidget(parent), state_(state), workspace_(workspace) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(buildLine());
    column->addWidget(buildSaved());
    // The field starts from the stored name, and afterwards keeps what the
    // user typed.
    name_->edit()->setText(workspace.name);
}

QWidget* WorkspaceRow::buildLine() {
    auto* line = new QWidget(this);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    keyCaps_ = new KeyCaps({}, line);
    name_ = new WellField(QStringLiteral("Nombre"), 13, QFont::Medium, 8, 30, 10, line);
    name_->edit()->setMaxLength(int(Model::kMaxNameLength));
    active_ =
        makeInkLabel(QStringLiteral("activo"), 10.5, QFont::DemiBold, Theme::Ink::primary(), line);
    switch_ = new GlassButton(GlassButtonStyle{false}, QStringLiteral("Cambiar"), QString(), line);
    actions_ =
        new GlassButton(GlassButtonStyle{false}, QString(), QStringLiteral("bolt.fill"), line);
    actions_->setToolTip(QStringLiteral("Qué lanzar al entrar a este espacio"));
    star_ = new PlainSymbolButton(QStringLiteral("star"), 14, Theme::Ink::tertiary(), 22, line);
    delete_ = new PlainSymbolButton(QStringLiteral("trash"), 13, Theme::Ink::tertiary(), 22, line);
    delete_->setToolTip(QStringLiteral("Borrar este espacio"));
    delete_->setAccessibleName(QStringLiteral("Borrar este espacio"));
    row->addWidget(keyCaps_);
    row->addWidget(name_, 1);
    row->addWidget(active_);
    row->addWidget(switch_);
    row->addWidget(actions_);
    row->addWidget(star_);
    row->addWidget(delete_);

    // textEdited comes from user edits and not from setText, so filling the field in the
    // constructor saves nothing.
    connect(name_->edit(), &QLineEdit::textEdited, this, [this](const QString& t) { rename(t); });
    connect(name_->edit(), &QLineEdit::returnPressed, this, [this] { commitName(); });
    connect(switch_, &QAbstractButton::clicked, this,
            [this] { state_.switchWorkspace(workspace_.id); });
    connect(actions_, &QAbstractButton::clicked, this, [this] { toggleActions(); });
    connect(star_, &QAbstractButton::clicked, this,
            [this] { state_.setDefaultWorkspace(workspace_.id); });
    connect(delete_, &QAbstractButton::clicked, this,
            [this] { state_.deleteWorkspace(workspace_.id); });
    return line;
}

QWidget* WorkspaceRow::buildSaved() {
    auto* saved = new QWidget(this);
    auto* column = new QVBoxLayout(saved);
    column->setContentsMargins(4, 0, 0, 0);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    savedHeader_ = makeWrappedLabel(QString(), 11, QFont::Normal, Theme::Ink::tertiary(), saved);
    edit_ = new GlassButton(GlassButtonStyle{false}, QStringLiteral("Editar"), QString(), saved);
    header->addWidget(savedHeader_, 1, Qt::AlignVCenter);
    header->addWidget(edit_);
    column->addLayout(header);
    savedDate_ = makeWrappedLabel(QString(), 11, QFont::Normal, Theme::Ink::tertiary(), saved);
    column->addWidget(savedDate_);
    icons_ = new AppIconStrip(saved);
    column->addWidget(icons_);
    slotEditor_ = new SlotAppsEditor(state_, saved);
    slotEditor_->hide();
    column->addWidget(slotEditor_);
    staleLine_ = new QWidget(saved);
    auto* stale = new QHBoxLayout(staleLine_);
    stale->setContentsMargins(0, 0, 0, 0);
    stale->setSpacing(8);
    staleText_ = makeWrappedLabel(QString(), 11, QFont::Normal, Theme::warning(), staleLine_);
    prune_ =
        new GlassButton(GlassButtonStyle{false}, QStringLiteral("Limpiar"), QString(), staleLine_);
    prune_->setToolTip(QStringLiteral(
        "Borra esos grids. Si desconectaste un monitor por un rato, sus grids también se borran."));
    stale->addWidget(staleText_, 1, Qt::AlignVCenter);
    stale->addWidget(prune_);
    column->addWidget(staleLine_);
    connect(edit_, &QAbstractButton::clicked, this, [this] { toggleEditing(); });
    connect(prune_, &QAbstractButton::clicked, this,
            [this] { state_.pruneStaleLayouts(workspace_.id); });
    return saved;
}

// The name is compared in its tidied form: typing a space after "Casa" still yields "Casa", so
// nothing is saved while the field keeps the space.
void WorkspaceRow::rename(const QString& typed) {
    if (const std::optional<QString> name = Model::renamed(typed, workspace_.name))
        state_.renameWorkspace(workspace_.id, *name);
}

void WorkspaceRow::commitName() {
    rename(name_->edit()->text());
}

void WorkspaceRow::toggleActions() {
    showActions_ = !showActions_;
    refresh(workspace_, number_);
}

void WorkspaceRow::toggleEditing() {
    editing_ = !editing_;
    refresh(workspace_, number_);
}

// Restyles the name field but leaves its text alone: a keystroke saved by rename can lead back
// here through libraryChanged, and setting the text would undo what was typed, such as a trailing
// space.
void WorkspaceRow::refresh(const Workspace& workspace, int number) {
    workspace_ = workspace;
    number_ = number;
    const WorkspaceLibrary& library = state_.library();
    const Look::Palette& palette = Look::shared().palette();
    // Active and default are marks of the library, not of the workspace, so moving either one
    // affects two rows; sync therefore refreshes them all.
    const bool active = workspace.id == library.activeID;
    const bool isDefault = workspace.id == library.defaultID;

    const QStringList caps = Model::hotKeyCaps(number);
    keyCaps_->setKeys(caps);
    keyCaps_->setVisible(!caps.isEmpty());
    name_->edit()->setFont(Theme::font(13, active ? QFont::DemiBold : QFont::Medium));
    QPalette mark = active_->palette();
    mark.setColor(QPalette::WindowText, palette.glow);
    active_->setPalette(mark);
    active_->setVisible(active);
    switch_->setVisible(!active);
    actions_->setText(Model::actionsLabel(workspace.actions.size()));
    actions_->setLabelColor(workspace.actions.isEmpty() ? std::nullopt
                                                        : std::optional<QColor>(palette.glow));
    actions_->setAccessibleName(Model::actionsAccessibleName(workspace.name));
    star_->setSymbol(isDefault ? QStringLiteral("star.fill") : QStringLiteral("star"),
                     isDefault ? Theme::warning() : Theme::Ink::tertiary());
    star_->setToolTip(Model::starToolTip(isDefault));
    star_->setAccessibleName(Model::starToolTip(isDefault));
    delete_->setVisible(library.items.size() >= 2);

    // One set of keys serves everything below: the saved apps and the slot editor are worked out
    // from it, and the stale line shows the layouts outside it.
    const QSet<QString> live = state_.liveLayoutKeys(workspace);
    const QList<Model::SavedApp> saved =
        Model::savedApps(workspace, live, Platform::current().apps());
    savedHeader_->setText(Model::savedAppsHeader(saved.size()));
    edit_->setVisible(!saved.isEmpty());
    edit_->setText(editing_ ? QStringLiteral("Listo") : QStringLiteral("Editar"));
    savedDate_->setText(Model::savedAtText(workspace.savedAt));
    // A closed slot editor is not updated; toggleEditing comes through here, so the editor gets
    // current data before it shows.
    if (editing_) slotEditor_->setWorkspace(workspace, live);
    slotEditor_->setVisible(editing_);
    icons_->setApps(saved);
    icons_->setVisible(!editing_ && !saved.isEmpty());
    const QList<ScreenLayout> stale = Model::staleLayouts(workspace, live);
    staleLine_->setVisible(!stale.isEmpty());
    staleText_->setText(Model::staleText(stale.size(), Model::staleAppCount(stale)));

    if (showActions_) {
        if (!actionsEditor_) {
            actionsEditor_ = new WorkspaceActionsEditor(state_, workspace.id, this);
            layout()->addWidget(actionsEditor_);
            actionsEditor_->show();
        }
        actionsEditor_->setActions(workspace.actions);
    } else if (actionsEditor_) {
        // Closing forgets the rows' test results.
        actionsEditor_->hide();
        // Deferred deletion lets a handler of the editor that is still running finish; clearing
        // the pointer now makes the next opening build a new one.
        actionsEditor_->deleteLater();
        actionsEditor_ = nullptr;
    }
}

WorkspacesCard::WorkspacesCard(AppState& state, QWidget* parent)
    : Card(QStringLiteral("Espacios de trabajo"), Look::shared().palette().accent, parent),
      state_(state),
      rowsLayout_(new QVBoxLayout) {
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(rowSpacing);
    addRow(rowsLayout_);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(12);
    footer->addWidget(
        makeWrappedLabel(QStringLiteral("Cada espacio guarda su grid, sus apps y sus franjas. Al "
                                        "cambiar, se esconde lo del anterior y se abre lo que "
                                        "falte."),
                         11.5, QFont::Normal, Theme::Ink::tertiary(), this),
        1, Qt::AlignVCenter);
    new_ = new GlassButton(GlassButtonStyle{false}, QStringLiteral("Nuevo desde el actual"),
                           QStringLiteral("plus"), this);
    footer->addWidget(new_, 0, Qt::AlignVCenter);
    addRow(footer);
    connect(new_, &QAbstractButton::clicked, this, [this] { state_.duplicateWorkspace(); });
    connect(&state_, &AppState::libraryChanged, this, [this] { sync(); });
    // A monitor coming or going can change which layouts are live, and so the icons and the stale
    // line, without the library changing.
    connect(&state_, &AppState::screensChanged, this, [this] { sync(); });
    connect(&Look::shared(), &Look::changed, this, [this] {
        setTint(Look::shared().palette().accent);
        sync();
    });
    sync();
}

// Runs in three steps: claim or create a row for each workspace, drop the rows left over, then put
// the rest in library order. Reusing rows by id keeps typed names and open editors through a save.
void WorkspacesCard::sync() {
    const WorkspaceLibrary& library = state_.library();
    QHash<QUuid, WorkspaceRow*> kept;
    for (int i = 0; i < library.items.size(); ++i) {
        const Workspace& workspace = library.items[i];
        // take removes the row from rows_, so what remains there after the loop belongs to
        // workspaces no longer in the library.
        WorkspaceRow* row = rows_.take(workspace.id);
        if (!row) row = new WorkspaceRow(state_, workspace, this);
        kept.insert(workspace.id, row);
    }
    // The rows of deleted workspaces go once the press that deleted them ends.
    for (WorkspaceRow* gone : std::as_const(rows_)) {
        gone->hide();
        gone->deleteLater();
    }
    rows_ = kept;
    for (int i = 0; i < library.items.size(); ++i) {
        WorkspaceRow* row = rows_.value(library.items[i].id);
        // Moving each row to the end in turn sorts the layout: from A, B, C to the order C, A, B
        // it passes through A, B, C, then B, C, A, then C, A, B.
        rowsLayout_->removeWidget(row);
        rowsLayout_->addWidget(row);
        row->show();
        row->refresh(library.items[i], i + 1);
    }
}

// Walks the library because the hash has no order; a workspace whose row has not been made yet is
// left out.
QList<WorkspaceRow*> WorkspacesCard::rows() const {
    QList<WorkspaceRow*> out;
    for (const Workspace& workspace : state_.library().items) {
        if (WorkspaceRow* row = rows_.value(workspace.id)) out.append(row);
    }
    return out;
}

QWidget* makeWorkspacesCard(AppState& state, QWidget* parent) {
    return new WorkspacesCard(state, parent);
}

}  // namespace ordivo
