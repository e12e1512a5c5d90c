/*
 * Edits the list of actions that belong to one workspace, one row per action. A change made in a
 * row, a removal or an addition builds a new list and hands it to AppState through save; the
 * widgets are updated when setActions is called with a list. There, rows are matched by action id
 * and reused, so a field being typed in survives the update. Each row can also run its action once
 * as a test and show the outcome on its button.
 */
#include "settings/workspace_actions_editor.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/workspace_actions.h"
#include "settings/settings_controls.h"
#include "style/backgrounds.h"
#include "style/field_style.h"
#include "style/glass_button.h"
#include "style/glass_menu.h"
#include "style/theme.h"

namespace ordivo {

namespace ActionsModel = WorkspaceActionsModel;

namespace {

// The secondary ink leaves the switch and shares the final return, which also covers a value
// outside the enumeration.
QColor inkOf(ActionsModel::TestLook::Ink ink) {
    switch (ink) {
        case ActionsModel::TestLook::Ink::green:
            return QColor::fromRgbF(0.2f, 0.84f, 0.4f);
        case ActionsModel::TestLook::Ink::warning:
            return Theme::warning();
        case ActionsModel::TestLook::Ink::secondary:
            break;
    }
    return Theme::Ink::secondary();
}

}  // namespace

// The row works on its own copy of the action and reports through two callbacks, either of which
// may be empty. It does not know the list it stands in.
WorkspaceActionRow::WorkspaceActionRow(const WorkspaceAction& action,
                                       std::function<void(const WorkspaceAction&)> write,
                                       std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent),
      action_(action),
      write_(std::move(write)),
      onDelete_(std::move(onDelete)),
      kind_(
          makeInkLabel(action.kind.title(), 11.5, QFont::DemiBold, Theme::Ink::secondary(), this)),
      field_(new WellField(ActionsModel::placeholder(action.kind), 12.5, QFont::Normal, 7, 28, 8,
                           this)),
      testButton_(new PlainSymbolButton(QStringLiteral("play.fill"), 12, Theme::Ink::secondary(),
                                        18, this)),
      deleteButton_(
          new PlainSymbolButton(QStringLiteral("trash"), 12, Theme::Ink::tertiary(), 18, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    kind_->setFixedWidth(88);
    if (ActionsModel::monospaced(action.kind)) {
        QFont mono = Theme::font(12.5);
        mono.setFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
        // The hint lets Qt choose another fixed-width font if the named family cannot be found.
        mono.setStyleHint(QFont::Monospace);
        field_->edit()->setFont(mono);
    }
    field_->edit()->setText(action.value);
    testButton_->setAccessibleName(QStringLiteral("Probar"));
    deleteButton_->setAccessibleName(QStringLiteral("Quitar"));
    deleteButton_->setToolTip(QStringLiteral("Quitar esta acción"));
    row->addWidget(kind_);
    row->addWidget(field_, 1);
    row->addWidget(testButton_);
    row->addWidget(deleteButton_);
    // Only typing arrives here. The setText in setAction does not emit textEdited, so an update
    // from outside is not written back.
    connect(field_->edit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // The earlier result belonged to the old text, so the test state is told of the edit and
        // the button drawn again.
        test_.edited();
        showTest();
        // Has to precede write_, which passes on the whole action with the new text in it.
        action_.value = text;
        if (write_) write_(action_);
    });
    connect(testButton_, &QAbstractButton::clicked, this, [this] { runTest(); });
    connect(deleteButton_, &QAbstractButton::clicked, this, [this] {
        if (onDelete_) onDelete_();
    });
    showTest();
}

QString WorkspaceActionRow::kindTitle() const {
    return kind_->text();
}

void WorkspaceActionRow::setAction(const WorkspaceAction& action) {
    action_ = action;
    // A focused field keeps what the user is typing, because setText would replace it and move the
    // cursor to the end. action_ takes the new value in either case.
    if (field_->edit()->text() != action.value && !field_->edit()->hasFocus())
        field_->edit()->setText(action.value);
}

void WorkspaceActionRow::runTest() {
    // Ends here when the test state refuses to start, so a run is not begun twice.
    if (!test_.start()) return;
    showTest();
    // The row may be deleted while the action runs; the callback then finds a null pointer and
    // leaves.
    QPointer<WorkspaceActionRow> self(this);
    WorkspaceActions::run(action_, [self](bool ok) {
        if (!self) return;
        self->test_.finish(ok);
        self->showTest();
    });
}

void WorkspaceActionRow::showTest() {
    // A kind this system cannot run stays listed, kept as it was stored,
    // and says so instead of offering a run that can only fail.
    const bool runs = WorkspaceActions::available(action_.kind);
    const ActionsModel::TestLook look = runs ? test_.look() : ActionsModel::unavailableLook();
    testButton_->setSymbol(look.symbol, inkOf(look.ink));
    testButton_->setToolTip(look.toolTip);
    // Off while a test runs as well, until the callback in runTest draws the row again.
    testButton_->setEnabled(runs && !test_.running());
    kind_->setToolTip(runs ? QString() : look.toolTip);
}

WorkspaceActionsEditor::WorkspaceActionsEditor(AppState& state, const QUuid& workspace,
                                               QWidget* parent)
    : QWidget(parent), state_(state), workspace_(workspace), rowsLayout_(new QVBoxLayout) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(makeWrappedLabel(
        QStringLiteral(
            "Al cambiar a este espacio, además de abrir sus apps. No corre al iniciar el equipo."),
        11.5, QFont::Normal, Theme::Ink::tertiary(), this));
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(8);
    // The layout was created without a parent; from here on the column owns it. It stays empty
    // until setActions brings the rows.
    column->addLayout(rowsLayout_);
    add_ = new GlassButton(GlassButtonStyle{false}, QStringLiteral("Agregar acción"),
                           QStringLiteral("plus"), this);
    auto* menu = new GlassMenu(add_);
    // Only kinds that this system can run are offered for adding, though a stored action of
    // another kind still gets its row.
    for (WorkspaceAction::Kind kind : ActionsModel::addableKinds(WorkspaceActions::available))
        menu->addAction(kind.title(), this, [this, kind] { add(kind); });
    add_->setMenu(menu);
    column->addWidget(add_, 0, Qt::AlignLeft);
}

void WorkspaceActionsEditor::add(WorkspaceAction::Kind kind) {
    save(ActionsModel::appended(actions_, kind));
}

// Changes nothing here: actions_ and the rows keep their old content until setActions is called.
void WorkspaceActionsEditor::save(const QList<WorkspaceAction>& actions) {
    state_.setActions(actions, workspace_);
}

// Matches rows by id, so the ids in a list have to differ. With rows A, B, C and the new list C,
// A, the rows of C and A are kept, B is dropped and the layout ends as C, A.
void WorkspaceActionsEditor::setActions(const QList<WorkspaceAction>& actions) {
    actions_ = actions;
    QHash<QUuid, WorkspaceActionRow*> kept;
    for (const WorkspaceAction& action : actions) {
        // Taking the row out of rows_ leaves there, after the loop, just the rows whose actions
        // are gone.
        WorkspaceActionRow* row = rows_.take(action.id);
        if (row) {
            row->setAction(action);
        } else {
            // Copied for the delete callback, which runs long after the loop's reference has
            // ended.
            const QUuid id = action.id;
            row = new WorkspaceActionRow(
                action,
                [this](const WorkspaceAction& changed) {
                    // Reads actions_ at the time of the edit and not the list of this call, so
                    // later changes to other rows are not lost.
                    save(ActionsModel::replaced(actions_, changed));
                },
                [this, id] { save(ActionsModel::removed(actions_, id)); }, this);
        }
        kept.insert(action.id, row);
    }
    // Rows of removed actions go after the event that removed them.
    for (WorkspaceActionRow* gone : std::as_const(rows_)) {
        // Hidden at once, since deleteLater waits for the event loop and the row would stay
        // visible until then.
        gone->hide();
        gone->deleteLater();
    }
    rows_ = kept;
    for (const WorkspaceAction& action : actions) {
        WorkspaceActionRow* row = rows_.value(action.id);
        // Taking each row out and adding it at the end, in list order, puts the layout in that
        // order without touching the widgets.
        rowsLayout_->removeWidget(row);
        rowsLayout_->addWidget(row);
        // A child created after its parent became visible starts out hidden.
        row->show();
    }
}

QList<WorkspaceActionRow*> WorkspaceActionsEditor::rows() const {
    QList<WorkspaceActionRow*> out;
    // Follows actions_, because the hash has no order of its own.
    for (const WorkspaceAction& action : actions_) out.append(rows_.value(action.id));
    return out;
}

void WorkspaceActionsEditor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BgWell{10}.paint(p, QRectF(rect()));
}

}  // namespace ordivo
