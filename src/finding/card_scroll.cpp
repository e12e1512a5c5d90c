/*
 * Sets a scroll area up as a bare viewport onto a surface of cards whose size and layout stay with
 * the caller.
 */
#include "finding/card_scroll.h"

#include <QScrollArea>

namespace ordivo {

void setUpCardScroll(QScrollArea& scroll, QWidget* area, QObject* resizeWatcher) {
    scroll.setFrameShape(QFrame::NoFrame);
    scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll.setWidget(area);
    // Otherwise the scroll area would fit the surface to the viewport itself.
    scroll.setWidgetResizable(false);
    scroll.viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns the background filling of its widget on.
    area->setAutoFillBackground(false);
    scroll.viewport()->installEventFilter(resizeWatcher);
}

}  // namespace ordivo
