/*
 * Draws the palette's rows, scrolls them and turns mouse events into calls on the model. Rows have
 * a fixed pitch, so positions are computed in content coordinates and shifted by the scroll bar's
 * value for the viewport. reload() belongs after a change of entries and selectionMoved() after a
 * change of selection; both end in scrollTo(). One tween carries the highlight and another drives
 * the scroll bar.
 */
#include "finding/palette_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

#include "finding/palette_view_model.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

PaletteList::PaletteList(PaletteViewModel& model, QWidget* parent)
    : QAbstractScrollArea(parent),
      model_(model),
      highlight_(this, 0.0, [this] { viewport()->update(); }),
      scroll_(this, 0.0,
              [this] { verticalScrollBar()->setValue(int(std::lround(scroll_.value()))); }) {
    setFrameShape(QFrame::NoFrame);
    // The bars are hidden, but the vertical one still holds the scroll position and its limits.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // Without tracking, moves would arrive only while a button is held, and hovering could not
    // select.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setSingleStep(int(PaletteRow::height / 2));
    Look::shared().watch(viewport());
}

void PaletteList::updateRange() {
    const qsizetype count = model_.filtered().size();
    // rowTop(count) lies one spacing past the last row, hence the subtraction: 3 rows give 3 * 46
    // - 4 = 134 points.
    const qreal content = count == 0 ? 0 : rowTop(int(count)) - rowSpacing;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, int(std::ceil(content)) - viewport()->height()));
}

void PaletteList::reload() {
    // Row numbers kept from the old entries mean nothing in the new list.
    hovered_ = pressed_ = -1;
    // Comes before scrollTo(), which clamps to the bar's maximum.
    updateRange();
    highlight_.jumpTo(rowTop(model_.selected()));
    scrollTo(model_.selected(), false);
    viewport()->update();
}

void PaletteList::selectionMoved() {
    // Nothing glides out of sight.
    if (isVisible()) {
        highlight_.animateTo(rowTop(model_.selected()), Theme::Motion::snappy());
    } else {
        highlight_.jumpTo(rowTop(model_.selected()));
    }
    scrollTo(model_.selected(), true);
    viewport()->update();
}

void PaletteList::scrollTo(int row, bool animated) {
    // Before the list is laid out its height means nothing: showing it
    // scrolls then.
    if (!isVisible() || row < 0 || row >= model_.filtered().size()) return;
    const int now = verticalScrollBar()->value();
    const qreal top = rowTop(row), bottom = top + PaletteRow::height;
    qreal wanted = now;
    // A row already in full view leaves the position alone. In a viewport 300 high at position 0,
    // row 7 spans 322 to 364, so the list moves to 64.
    if (top < now) {
        wanted = top;
    } else if (bottom > now + viewport()->height()) {
        wanted = bottom - viewport()->height();
    }
    wanted = std::clamp(wanted, 0.0, qreal(verticalScrollBar()->maximum()));
    // The wheel may have moved the list since the last glide.
    scroll_.jumpTo(now);
    if (animated) {
        scroll_.animateTo(wanted, Theme::Motion::snappy());
    } else {
        scroll_.jumpTo(wanted);
        verticalScrollBar()->setValue(int(std::lround(wanted)));
    }
}

QRectF PaletteList::rowRect(int row) const {
    return QRectF(0, rowTop(row) - verticalScrollBar()->value(), viewport()->width(),
                  PaletteRow::height);
}

int PaletteList::rowAt(QPointF point) const {
    const qreal y = point.y() + verticalScrollBar()->value();
    // Tested before the division, since the conversion to int rounds towards zero and would turn a
    // point just above the list into row 0.
    if (y < 0) return -1;
    const int row = int(y / (PaletteRow::height + rowSpacing));
    // The second test rejects the gap between rows: y 44 falls past the 42 points of row 0, while
    // y 46 starts row 1.
    if (row >= model_.filtered().size() || y - rowTop(row) > PaletteRow::height) return -1;
    return row;
}

void PaletteList::paintEmpty(QPainter& painter) {
    painter.setFont(Theme::font(13));
    painter.setPen(Theme::Ink::tertiary());
    const QRectF line(0, emptyTop, viewport()->width(), QFontMetricsF(painter.font()).height());
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("Nada con «%1»").arg(model_.query()));
}

void PaletteList::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);
    const QList<const PaletteAction*>& rows = model_.filtered();
    if (rows.isEmpty()) {
        paintEmpty(p);
        return;
    }
    const int offset = verticalScrollBar()->value();
    const int selected = model_.selected();
    if (selected >= 0 && selected < rows.size()) {
        // Drawn before the rows, so it lies under their text, and placed by the tween, so in a
        // glide it may stand between two rows.
        PaletteRow::paintHighlight(
            p, QRectF(0, highlight_.value() - offset, viewport()->width(), PaletteRow::height));
    }
    const qreal pitch = PaletteRow::height + rowSpacing;
    // At offset 100 in a viewport 300 high, rows 2 to 8 are drawn. Icons are looked up for these
    // rows alone.
    const int first = std::max(0, int(offset / pitch));
    const int last = std::min(int(rows.size()) - 1, int((offset + viewport()->height()) / pitch));
    for (int i = first; i <= last; ++i) {
        const PaletteAction& action = *rows[i];
        const PaletteRow row(action, i == selected);
        row.paint(p, rowRect(i), row.showsAppIcon() ? icons_.icon(*action.appPath) : QIcon());
    }
}

void PaletteList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
    scrollTo(model_.selected(), false);
}

void PaletteList::mouseMoveEvent(QMouseEvent* event) {
    const int row = rowAt(event->position());
    // Moves inside one row change nothing, so a small movement does not take back a selection made
    // by other means.
    if (row == hovered_) return;
    hovered_ = row;
    if (row < 0) return;
    model_.pointerEntered(row);
    selectionMoved();
}

void PaletteList::leaveEvent(QEvent*) {
    // Forgetting the row lets the pointer select it again when it comes back.
    hovered_ = -1;
}

void PaletteList::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? rowAt(event->position()) : -1;
}

void PaletteList::mouseReleaseEvent(QMouseEvent* event) {
    const int row = rowAt(event->position());
    // Press and release must fall on the same row; dragging to another one cancels the click.
    const bool click = event->button() == Qt::LeftButton && row >= 0 && row == pressed_;
    pressed_ = -1;
    // Running the entry closes the palette, which may take this list with it.
    if (click) model_.clicked(row);
}

}  // namespace ordivo
