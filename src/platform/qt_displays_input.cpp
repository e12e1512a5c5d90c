#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QUuid>

#include "platform/json.h"
#include "platform/qt_services.h"

namespace ordivo {

namespace {

bool haveGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Qt lists screens in its own order; the primary one comes first here since
// its bottom-left corner is the origin of screen coordinates.
QList<QScreen*> orderedScreens() {
    if (!haveGui()) return {};
    QList<QScreen*> list = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary && list.removeOne(primary)) list.prepend(primary);
    return list;
}

// Qt's virtual desktop is y-down; screen coordinates are y-up from the
// bottom-left corner of the first screen.
Rect toScreenCoordinates(const QRect& r, const QRect& first) {
    const double bottom = first.y() + first.height();
    return Rect(r.x() - first.x(), bottom - (r.y() + r.height()), r.width(), r.height());
}

std::optional<QString> uuidOf(const QScreen* screen) {
    // A name-based UUID from the EDID identity keeps a monitor's key from one
    // run to the next; without a serial number there is nothing stable.
    if (screen->serialNumber().isEmpty()) return std::nullopt;
    const QString identity = screen->manufacturer() + QLatin1Char('/') + screen->model() +
                             QLatin1Char('/') + screen->serialNumber();
    const QUuid ns(QStringLiteral("{6BA7B811-9DAD-11D1-80B4-00C04FD430C8}"));
    return Json::uuidString(QUuid::createUuidV5(ns, identity));
}

// Qt has no display ids: the position in the list stands in for one. Keys
// come from the UUID wherever the monitor reports a serial number.
std::uint32_t numberOf(int index) {
    return static_cast<std::uint32_t>(index + 1);
}

}  // namespace

QList<DisplayInfo> QtDisplays::screens() const {
    const QList<QScreen*> list = orderedScreens();
    QList<DisplayInfo> out;
    if (list.isEmpty()) return out;
    const QRect first = list.first()->geometry();
    for (int i = 0; i < list.size(); ++i) {
        const QScreen* s = list[i];
        DisplayInfo d;
        d.number = numberOf(i);
        d.frame = toScreenCoordinates(s->geometry(), first);
        d.visibleFrame = toScreenCoordinates(s->availableGeometry(), first);
        d.localizedName = s->model().isEmpty() ? s->name() : s->model();
        d.uuid = uuidOf(s);
        d.scale = s->devicePixelRatio();
        out.append(d);
    }
    return out;
}

std::optional<std::uint32_t> QtDisplays::mainDisplay() const {
    if (orderedScreens().isEmpty()) return std::nullopt;
    return numberOf(0);
}

std::optional<QString> QtDisplays::uuid(std::uint32_t display) const {
    const QList<QScreen*> list = orderedScreens();
    const qsizetype index = qsizetype(display) - 1;
    if (index < 0 || index >= list.size()) return std::nullopt;
    return uuidOf(list[index]);
}

Rect QtDisplays::displayBounds(std::uint32_t display) const {
    const QList<QScreen*> list = orderedScreens();
    const qsizetype index = qsizetype(display) - 1;
    if (index < 0 || index >= list.size()) return Rect();
    const QRect main = list.first()->geometry();
    const QRect r = list[index]->geometry();
    return Rect(r.x() - main.x(), r.y() - main.y(), r.width(), r.height());
}

Input::MonitorToken QtInput::addGlobalMonitor(EventMask, GlobalHandler) {
    return next_++;
}

Input::MonitorToken QtInput::addLocalMonitor(EventMask, LocalHandler) {
    return next_++;
}

void QtInput::removeMonitor(MonitorToken) {}

Point QtInput::mouseLocation() const {
    const QList<QScreen*> list = orderedScreens();
    if (list.isEmpty()) return {};
    const QRect first = list.first()->geometry();
    const QPoint p = QCursor::pos();
    return Point{double(p.x() - first.x()), double(first.y() + first.height() - p.y())};
}

std::uint32_t QtInput::pressedMouseButtons() const {
    if (!haveGui()) return 0;
    // Only what Qt sees through this application's own windows.
    const Qt::MouseButtons b = QGuiApplication::mouseButtons();
    std::uint32_t bits = 0;
    if (b & Qt::LeftButton) bits |= 1u;
    if (b & Qt::RightButton) bits |= 2u;
    if (b & Qt::MiddleButton) bits |= 4u;
    return bits;
}

std::uint64_t QtInput::modifierFlags() const {
    if (!haveGui()) return 0;
    return modifierFlagsOf(QGuiApplication::queryKeyboardModifiers());
}

std::uint64_t modifierFlagsOf(Qt::KeyboardModifiers m) {
    std::uint64_t flags = 0;
    if (m & Qt::ShiftModifier) flags |= ModifierFlag::shift;
    if (m & Qt::ControlModifier) flags |= ModifierFlag::control;
    if (m & Qt::AltModifier) flags |= ModifierFlag::option;
    if (m & Qt::MetaModifier) flags |= ModifierFlag::command;
    return flags;
}

void QtInput::warpCursor(Point global) {
    const QList<QScreen*> list = orderedScreens();
    if (list.isEmpty()) return;
    const QRect main = list.first()->geometry();
    QCursor::setPos(main.x() + qRound(global.x), main.y() + qRound(global.y));
}

}  // namespace ordivo
