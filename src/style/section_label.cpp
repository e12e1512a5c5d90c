/*
 * Draws a one-line caption in upper case and sizes itself to that text; measuring and painting
 * share labelFont() and displayText(), so the hint matches what is drawn.
 */
#include "style/section_label.h"

#include <QPainter>

#include "style/theme.h"

namespace ordivo {

SectionLabel::SectionLabel(const QString& text, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setText(text);
}

void SectionLabel::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    // The width hint depends on the text, so the layout must ask again; update() alone would
    // repaint in the old space.
    updateGeometry();
    update();
}

QFont SectionLabel::labelFont() const {
    QFont font = Theme::font(points, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

QSize SectionLabel::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    // Rounded up, since a fraction cut off could clip the last letter.
    return QSize(int(std::ceil(metrics.horizontalAdvance(displayText(text_)))),
                 int(std::ceil(metrics.height())));
}

void SectionLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(labelFont());
    painter.setPen(Theme::Ink::tertiary());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, displayText(text_));
}

}  // namespace ordivo
