/*
 * Builds a companion panel's content once, in the constructor: a header row above a body chosen by
 * kind. Kind and parent slot stay fixed afterwards, so showing another kind takes a new object.
 * The close button does not remove the panel itself but hands the parent slot's id to the
 * application state. The glass reads the accent at each paint, while the labels take their colours
 * when they are made.
 */
#include "companions/companion_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/editor/companion_menu_model.h"
#include "companions/companion_bodies.h"
#include "companions/header_button.h"
#include "finding/window_grid.h"
#include "style/backgrounds.h"
#include "style/glow_symbol.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr qreal kSymbolPoints = 12;
constexpr qreal kTitlePoints = 13;
constexpr int kHeaderSpacing = 8;

QLabel* label(const QString& text, qreal points, QFont::Weight weight, const QColor& color,
              QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Theme::font(points, weight));
    QPalette palette = label->palette();
    // QLabel draws plain text in the WindowText role, so changing that one role colours the text
    // and leaves the rest of the palette as it was.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

}  // namespace

CompanionPanel::CompanionPanel(AppState& state, Companion kind, const QUuid& parentSlot,
                               QWidget* parent)
    : QWidget(parent), kind_(kind), parentSlot_(parentSlot), header_(new QWidget(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    Look::shared().watch(this);

    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kHeaderSpacing);
    row->addWidget(new GlowSymbol(symbol(kind), kSymbolPoints, header_), 0, Qt::AlignVCenter);
    row->addWidget(
        label(kind.title(), kTitlePoints, QFont::DemiBold, Theme::Ink::primary(), header_), 0,
        Qt::AlignVCenter);
    // The stretch takes the spare width and pushes what is added after it to the far end; anything
    // added before it sits beside the title.
    row->addStretch(1);
    // TODO(subsystem 7): the captures shelf's header actions (DryingActions)
    // go here, before the close button, for the drying kind only.
    AppState* app = &state;
    // The click handler holds a copy of the id and the state's address, not this panel, so it does
    // not depend on the panel's members while closing. The state must outlive the button.
    const QUuid owner = parentSlot_;
    close_ = new HeaderButton(
        QStringLiteral("xmark"), QStringLiteral("Cerrar la franja"),
        [app, owner] { app->closeCompanion(owner); }, header_);
    row->addWidget(close_, 0, Qt::AlignVCenter);

    body_ = makeBody(state);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(margin, margin, margin, margin);
    stack->setSpacing(spacing);
    stack->addWidget(header_);
    // Only the body has a stretch factor, so extra height goes to it and not to the header.
    stack->addWidget(body_, 1);
}

QString CompanionPanel::symbol(Companion kind) {
    return CompanionMenuModel::symbol(kind);
}

QString CompanionPanel::dryingPlaceholder() {
    return QStringLiteral("Las capturas aparecerán aquí");
}

// Reads kind_, which the initialiser list has already set. Each branch must return a widget, since
// the constructor puts the result straight into the layout.
QWidget* CompanionPanel::makeBody(AppState& state) {
    switch (kind_.value()) {
        case Companion::notes:
            return makeNotesBody(state, this);
        case Companion::tasks:
            return makeTasksBody(state, this);
        case Companion::windows: {
            auto* grid = new WindowGrid({170, {}}, this);
            // The timed watch on the catalog is not started here;
            // CompanionController::updateWatch() runs it.
            grid->follow(state.catalog());
            return grid;
        }
        case Companion::drying: {
            QLabel* quiet =
                label(dryingPlaceholder(), 12, QFont::Normal, Theme::Ink::tertiary(), this);
            quiet->setAlignment(Qt::AlignCenter);
            quiet->setWordWrap(true);
            return quiet;
        }
        case Companion::terminal:
            // CompanionController::hasPanel() turns terminals down, so no panel of the controller
            // gets here; the empty widget below still keeps body_ valid.
            break;
    }
    return new QWidget(this);
}

void CompanionPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BgGlass{Shape::roundedRect(cornerRadius), Look::shared().palette().accent, false}.paint(
        p, QRectF(rect()));
}

}  // namespace ordivo
