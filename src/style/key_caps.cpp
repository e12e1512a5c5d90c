/*
 * Draws a row of key caps whose geometry comes from one place: capRects() measures the words,
 * sizeHint() takes its size from the last cap, and paintEvent() draws into the same rectangles.
 * Nothing is cached, so setKeys() only has to announce the new size and ask for a repaint.
 */
#include "style/key_caps.h"

#include <QPainter>
#include <cmath>

#include "app/key_names.h"
#include "style/backgrounds.h"
#include "style/theme.h"

namespace ordivo {

namespace {
// The rounded face of the key texts.
QFont capFont() {
    QFont font = Theme::font(KeyCaps::points, QFont::DemiBold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
}  // namespace

KeyCaps::KeyCaps(const QStringList& keys, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setKeys(keys);
}

void KeyCaps::setKeys(const QStringList& keys) {
    keys_ = keys;
    setAccessibleName(accessibilityLabel(keys));
    updateGeometry();
    update();
}

QString KeyCaps::accessibilityLabel(const QStringList& keys) {
    return QStringLiteral("Atajo ") + KeyNames::words(keys).join(QLatin1Char(' '));
}

QList<QRectF> KeyCaps::capRects(const QStringList& keys) {
    const QFontMetricsF metrics(capFont());
    const qreal height = std::max(minSide, std::ceil(metrics.height()));
    QList<QRectF> rects;
    qreal x = 0;
    for (const QString& key : KeyNames::words(keys)) {
        // With the padding of 4 a side, a word 12.3 wide gets 13 + 8 = 21 and the next cap starts
        // at 24; one 8 wide would get 16 and is raised to minSide, 20.
        const qreal width =
            std::max(minSide, std::ceil(metrics.horizontalAdvance(key)) + 2 * padding);
        rects.append(QRectF(x, 0, width, height));
        x += width + spacing;
    }
    return rects;
}

QSize KeyCaps::sizeHint() const {
    const QList<QRectF> rects = capRects(keys_);
    // Without keys the row has no width but still the height of one cap.
    if (rects.isEmpty()) return QSize(0, int(minSide));
    return QSize(int(std::ceil(rects.last().right())), int(std::ceil(rects.last().height())));
}

void KeyCaps::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setFont(capFont());
    // Both lists are built from KeyNames::words(keys_), so index i means the same key in each.
    const QStringList words = KeyNames::words(keys_);
    const QList<QRectF> rects = capRects(keys_);
    const qreal top = (height() - (rects.isEmpty() ? 0 : rects.first().height())) / 2;
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QRectF cap = rects[i].translated(0, top);
        BgWell{radius}.paint(painter, cap, [&] {
            painter.setPen(Theme::Ink::primary());
            painter.drawText(cap, Qt::AlignCenter, words[i]);
        });
    }
}

}  // namespace ordivo
