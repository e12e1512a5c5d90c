#include "companions/companion_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/editor/companion_menu_model.h"
#include "captures/shelf/drying_view.h"
#include "companions/companion_bodies.h"
#include "companions/header_button.h"
#include "finding/window_grid.h"
#include "style/backgrounds.h"
#include "style/field_style.h"
#include "style/glow_symbol.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr qreal kSymbolPoints = 12;
constexpr qreal kTitlePoints = 13;
constexpr int kHeaderSpacing = 8;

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
        makeInkLabel(kind.title(), kTitlePoints, QFont::DemiBold, Theme::Ink::primary(), header_),
        0, Qt::AlignVCenter);
    row->addStretch(1);
    if (kind == Companion::drying) row->addWidget(new DryingActions(header_), 0, Qt::AlignVCenter);
    AppState* app = &state;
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
    stack->addWidget(body_, 1);
}

QString CompanionPanel::symbol(Companion kind) {
    return CompanionMenuModel::symbol(kind);
}

QWidget* CompanionPanel::makeBody(AppState& state) {
    switch (kind_.value()) {
        case Companion::notes:
            return makeNotesBody(state, this);
        case Companion::tasks:
            return makeTasksBody(state, this);
        case Companion::windows: {
            auto* grid = new WindowGrid({170, {}}, this);
            grid->follow(state.catalog());
            return grid;
        }
        case Companion::drying:
            return new DryingView(this);
        case Companion::terminal:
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
