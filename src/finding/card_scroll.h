#pragma once

class QObject;
class QScrollArea;
class QWidget;

namespace ordivo {

// Makes `scroll` show `area`, a surface whose cards the owner lays out by
// hand, on the glass behind it: no frame, no scroll bars, no background.
// `resizeWatcher` is told of the viewport's events, for laying the cards
// out again when it is resized.
void setUpCardScroll(QScrollArea& scroll, QWidget* area, QObject* resizeWatcher);

}  // namespace ordivo
