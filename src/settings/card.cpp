/*
 * Stacks a caption and the rows added by a card in one column, and paints the tinted background
 * behind them.
 */
#include "settings/card.h"

#include <QPainter>
#include <QVBoxLayout>

#include "style/backgrounds.h"
#include "style/section_label.h"

namespace ordivo {

Card::Card(const QString& title, std::optional<QColor> tint, QWidget* parent)
    : QWidget(parent), label_(new SectionLabel(title, this)), column_(new QVBoxLayout(this)),
      tint_(tint) {
    column_->setContentsMargins(padding, padding, padding, padding);
    column_->setSpacing(rowSpacing);
    column_->addWidget(label_, 0, Qt::AlignLeft);
    // Minimum makes the height hint a lower bound, so a crowded page cannot squeeze the rows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QString Card::title() const { return label_->text(); }

// The tint affects painting alone, so a repaint is enough and no new layout is requested.
void Card::setTint(std::optional<QColor> tint) {
    tint_ = tint;
    update();
}

void Card::addRow(QWidget* row) { column_->addWidget(row); }

void Card::addRow(QLayout* row) { column_->addLayout(row); }

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    BgCard{radius, tint_, false}.paint(painter, QRectF(rect()));
}

}  // namespace ordivo
