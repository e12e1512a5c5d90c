// Accessibility over EWMH/ICCCM: applications are the clients grouped by
// process, windows the managed top-level clients; the only inner elements
// are a window's close button and its content.
#include <cmath>

#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_services.h"

namespace ordivo::x11 {

namespace {

// An element of kind Other keeps its part in the low two bits of its id and the owning element's
// id above them. The close button of window element 5 has id (5 << 2) | 1 = 21; 21 & 3 gives back
// the part and 21 >> 2 the window. Changing the width of this field means changing each shift by 2
// and each mask with 3 below.
constexpr std::uint64_t kCloseButton = 1;
constexpr std::uint64_t kContent = 2;
constexpr std::uint64_t kForeign = 3;  // a top-level that is no managed client
// Elements read from the accessibility bus carry no part bits.
constexpr std::uint64_t kInner = 0;

// Lets an attribute branch return a plain value; the type passed selects the alternative of
// `AXValue`, so callers convert to `double`, `QString` or `bool` first.
template <typename T>
AXResult<AXValue> value(T v) {
    return AXResult<AXValue>::ok(AXValue(std::move(v)));
}

AXResult<AXValue> error(int code) {
    return AXResult<AXValue>::error(code);
}

// These names are accepted on window elements only; `addNotification` refuses them on an
// application, just as it refuses the application's names on a window.
bool isWindowNotification(const QString& name) {
    static const QStringList names = {QStringLiteral("AXMoved"),
                                      QStringLiteral("AXResized"),
                                      QStringLiteral("AXUIElementDestroyed"),
                                      QStringLiteral("AXTitleChanged"),
                                      QStringLiteral("AXWindowMiniaturized"),
                                      QStringLiteral("AXWindowDeminiaturized")};
    return names.contains(name);
}

bool isApplicationNotification(const QString& name) {
    return name == QLatin1String("AXWindowCreated") ||
           name == QLatin1String("AXFocusedWindowChanged");
}

}  // namespace

// --- observer -----------------------------------------------------------------

int Observer::addNotification(const AXElement& element, const QString& notification) {
    // The observer does not keep the backend alive, so it may outlive it; from then on each
    // registration fails here.
    const std::shared_ptr<Backend> backend = backend_.lock();
    if (!backend) return AXError::cannotComplete;
    if (element.kind() == AXElement::Kind::Window) {
        if (!isWindowNotification(notification)) return AXError::notificationUnsupported;
        if (!backend->resolve(element)) return AXError::invalidElement;
    } else if (element.kind() == AXElement::Kind::Application) {
        if (!isApplicationNotification(notification)) return AXError::notificationUnsupported;
        if (!processExists(element.ownerPid())) return AXError::invalidElement;
    } else {
        return AXError::notificationUnsupported;
    }
    // The key joins element and name, so one notification can be registered on several windows.
    // Registering the same pair twice reports an error and leaves the first registration in place.
    const auto key = qMakePair(element, notification);
    if (registered_.contains(key)) return AXError::notificationAlreadyRegistered;
    registered_.insert(key);
    return AXError::success;
}

// Needs neither the backend nor a live element, so a registration can still be taken back after
// its window or process has gone.
int Observer::removeNotification(const AXElement& element, const QString& notification) {
    return registered_.remove(qMakePair(element, notification))
               ? AXError::success
               : AXError::notificationNotRegistered;
}

// --- service --------------------------------------------------------------------

X11Accessibility::X11Accessibility(std::shared_ptr<Backend> backend) : b_(std::move(backend)) {}

// There is no permission to look up: trust here means that a window manager is running, since
// moving, closing and activating windows go through it.
bool X11Accessibility::isTrusted() const {
    return b_->windowManagerPresent();
}

// Prompts for nothing and gives the same answer as `isTrusted`.
bool X11Accessibility::requestTrust() {
    return b_->windowManagerPresent();
}

AXElement X11Accessibility::systemWide() const {
    return AXElement(AXElement::Kind::SystemWide, 0, 0);
}

AXElement X11Accessibility::application(std::int32_t pid) const {
    return applicationElement(pid);
}

AXResult<AXValue> X11Accessibility::copyAttribute(const AXElement& element,
                                                  const QString& attribute) const {
    // A connection in error cannot answer any more, so this is tested before the element is looked
    // at. Callers then see `cannotComplete` rather than a wrong claim that the element is invalid.
    if (b_->request().hasError()) return error(AXError::cannotComplete);
    switch (element.kind()) {
        case AXElement::Kind::SystemWide:
            if (attribute == QLatin1String("AXRole")) return value(QStringLiteral("AXSystemWide"));
            if (attribute == QLatin1String("AXFocusedApplication")) {
                const xcb_window_t active = b_->activeWindow();
                // Without an active window the pid stays 0, which ends in `noValue` along with a
                // window whose pid is not known.
                const std::int32_t pid = active ? b_->pidOf(active) : 0;
                if (pid <= 0) return error(AXError::noValue);
                return value(application(pid));
            }
            return error(AXError::attributeUnsupported);
        case AXElement::Kind::Application:
            return applicationAttribute(element.ownerPid(), attribute);
        case AXElement::Kind::Window:
            return windowAttribute(element, attribute);
        case AXElement::Kind::Other:
            // Both families share the kind Other; only the low two bits tell an element of the
            // accessibility bus (0) from a window's part (1 to 3).
            if ((element.id() & 3u) == kInner) return innerAttribute(element, attribute);
            return partAttribute(element, attribute);
        case AXElement::Kind::None:
            break;
    }
    return error(AXError::invalidElement);
}

AXResult<AXValue> X11Accessibility::innerAttribute(const AXElement& element,
                                                   const QString& attribute) const {
    const AtspiElements::Id id = element.id() >> 2;
    // Wraps an id from the bus as an element of the same process. The shift leaves the low bits at
    // 0, which is `kInner`, so later queries on it come back to this method.
    const auto inner = [&element](AtspiElements::Id found) {
        return AXElement(AXElement::Kind::Other, element.ownerPid(), found << 2);
    };
    if (attribute == QLatin1String("AXParent")) {
        // Three outcomes: no known parent, the application itself as the top of the tree, or
        // another inner element. `element` is read only when the parent is not the application.
        const std::optional<AtspiElements::Parent> parent = inner_->parent(id);
        if (!parent) return error(AXError::noValue);
        if (parent->application) return value(application(element.ownerPid()));
        return value(inner(*parent->element));
    }
    if (attribute == QLatin1String("AXWindow")) {
        const std::optional<AtspiElements::Id> window = inner_->window(id);
        if (!window) return error(AXError::noValue);
        return value(inner(*window));
    }
    if (attribute == QLatin1String("AXPosition") || attribute == QLatin1String("AXSize")) {
        const std::optional<QRect> frame = inner_->frame(id);
        // An empty frame is taken as no frame, so a caller never gets a position for something
        // without an area.
        if (!frame || frame->width() <= 0 || frame->height() <= 0) return error(AXError::noValue);
        // Positions are given relative to the backend's origin. With the origin at (1920, 0), a
        // frame starting at (2000, 40) is reported at (80, 40). The size needs no such shift.
        const QPoint origin = b_->origin();
        if (attribute == QLatin1String("AXPosition")) {
            return value(Point{double(frame->x() - origin.x()), double(frame->y() - origin.y())});
        }
        return value(Size{double(frame->width()), double(frame->height())});
    }
    return inner_->attribute(id, attribute);
}

QString X11Accessibility::innerElementsNote(std::int32_t pid) const {
    // `notes_` is shared between threads, so the note is copied under the lock. A process without
    // a note gives an empty string, which is returned without the suffix.
    std::lock_guard lock(notesMutex_);
    const QString why = notes_.value(pid);
    return why.isEmpty() ? why : why + QStringLiteral("; se toma la ventana");
}

// Order matters to the callers: `applicationAttribute` takes the first entry as the focused window
// when no last active one is known.
AXElementList X11Accessibility::windowsOf(std::int32_t pid) const {
    // Only the process's own windows are read, in the manager's stacking.
    const QList<xcb_window_t> listed = b_->clientsOf(pid);
    const QSet<xcb_window_t> mine(listed.cbegin(), listed.cend());
    QList<xcb_window_t> stacking = listed;
    // A lone window has no order to ask the manager for.
    if (listed.size() > 1) {
        stacking = b_->stacking();
        // The manager's stacking covers the windows of all processes, so the others are dropped
        // while the order of the rest is kept.
        stacking.removeIf([&mine](xcb_window_t w) { return !mine.contains(w); });
    }
    // What tells a listed window apart changes only with its properties.
    const QList<ClientInfo> infos = b_->properties(stacking);
    // A window is kept when its desktop is this one, when it names none, or when it is 0xFFFFFFFF,
    // the EWMH value for a window on all desktops.
    const std::uint32_t current = b_->currentDesktopSeen();
    AXElementList out;
    // `infos` answers `stacking` index by index, so neither list may be filtered or reordered
    // before this loop.
    for (qsizetype i = 0; i < stacking.size(); ++i) {
        const ClientInfo& info = infos[i];
        // A window can vanish between the listing and the reading of its properties, so existence
        // and owner are checked again here.
        if (!info.exists || info.pid != pid || info.overrideRedirect || isNeverListed(info.type)) {
            continue;
        }
        // Windows of the desktops not shown are the window list's alone.
        if (info.desktop && *info.desktop != current && *info.desktop != 0xFFFFFFFFu) continue;
        out.append(b_->windowElement(stacking[i], pid));
    }
    return out;
}

AXResult<AXValue> X11Accessibility::applicationAttribute(std::int32_t pid,
                                                         const QString& attribute) const {
    // Checked before the attribute name, so a process that has ended gives `invalidElement` even
    // for an attribute that is not supported.
    if (!processExists(pid)) return error(AXError::invalidElement);
    if (attribute == QLatin1String("AXRole")) return value(QStringLiteral("AXApplication"));
    if (attribute == QLatin1String("AXTitle")) {
        return value(describeApplication(*b_, pid).localizedName);
    }
    if (attribute == QLatin1String("AXWindows")) return value(windowsOf(pid));
    if (attribute == QLatin1String("AXFocusedWindow") ||
        attribute == QLatin1String("AXMainWindow")) {
        // The focused and the main window share one answer: the window last active in this
        // process, even while another application is in front, or else the first of its list.
        if (const std::optional<xcb_window_t> last = b_->lastActiveOf(pid)) {
            return value(b_->windowElement(*last, pid));
        }
        const AXElementList windows = windowsOf(pid);
        if (windows.isEmpty()) return error(AXError::noValue);
        return value(windows.first());
    }
    if (attribute == QLatin1String("AXHidden")) return value(b_->isHidden(pid));
    if (attribute == QLatin1String("AXFrontmost")) {
        const xcb_window_t active = b_->activeWindow();
        // The test for 0 keeps the answer false while no window is active.
        return value(active != 0 && b_->pidOf(active) == pid);
    }
    return error(AXError::attributeUnsupported);
}

AXResult<AXValue> X11Accessibility::windowAttribute(const AXElement& element,
                                                    const QString& attribute) const {
    const std::optional<xcb_window_t> window = b_->resolve(element);
    if (!window) return error(AXError::invalidElement);
    // Geometry comes from the frame and not from the window's properties, and it is not shifted by
    // the origin here, unlike in `innerAttribute`.
    if (attribute == QLatin1String("AXPosition") || attribute == QLatin1String("AXSize")) {
        const std::optional<QRect> frame = b_->frameOf(*window);
        if (!frame) return error(AXError::noValue);
        if (attribute == QLatin1String("AXPosition")) {
            return value(Point{double(frame->x()), double(frame->y())});
        }
        return value(Size{double(frame->width()), double(frame->height())});
    }
    if (attribute == QLatin1String("AXRole")) return value(QStringLiteral("AXWindow"));
    if (attribute == QLatin1String("AXRoleDescription")) return value(QStringLiteral("window"));
    if (attribute == QLatin1String("AXWindow")) return value(element);
    if (attribute == QLatin1String("AXParent")) return value(application(element.ownerPid()));
    if (attribute == QLatin1String("AXFocused")) return value(b_->activeWindow() == *window);
    if (attribute == QLatin1String("AXMain")) {
        const std::optional<xcb_window_t> last = b_->lastActiveOf(element.ownerPid());
        // The main window is the one last active in its own process, so it can be main without
        // being focused. Only when none is recorded does the active window decide.
        return value(last ? *last == *window : b_->activeWindow() == *window);
    }
    // The attributes above are answered without this read; those below all depend on it. It can
    // fail although the window was resolved, if the window closes in between.
    const std::optional<ClientInfo> info = b_->properties(*window);
    if (!info) return error(AXError::invalidElement);
    Connection& c = b_->request();
    if (attribute == QLatin1String("AXSubrole")) {
        return value(
            subroleFor(info->type, info->transientFor, info->has(c.atom(Atom::NetWmStateModal))));
    }
    if (attribute == QLatin1String("AXTitle")) return value(info->title);
    if (attribute == QLatin1String("AXMinimized")) {
        // The hidden state alone is not enough: a window that the backend reports as iconified by
        // itself reads as not minimized.
        return value(info->has(c.atom(Atom::NetWmStateHidden)) && !b_->iconifiedByBackend(*window));
    }
    if (attribute == QLatin1String("AXFullScreen")) {
        return value(info->has(c.atom(Atom::NetWmStateFullscreen)));
    }
    if (attribute == QLatin1String("AXCloseButton")) {
        // A missing list of allowed actions is no refusal, so the button is offered; only a list
        // that leaves out closing withholds it.
        if (info->allowedActions && !info->allowedActions->contains(c.atom(Atom::ActionClose))) {
            return error(AXError::noValue);
        }
        return value(AXElement(AXElement::Kind::Other, element.ownerPid(),
                               (element.id() << 2) | kCloseButton));
    }
    return error(AXError::attributeUnsupported);
}

AXResult<AXValue> X11Accessibility::partAttribute(const AXElement& element,
                                                  const QString& attribute) const {
    const std::uint64_t part = element.id() & 3u;
    // Must come before the shift below, since a foreign top-level has no managed window to
    // resolve. It has a role and nothing else.
    if (part == kForeign) {
        if (attribute == QLatin1String("AXRole")) return value(QStringLiteral("AXUnknown"));
        return error(AXError::attributeUnsupported);
    }
    const AXElement window(AXElement::Kind::Window, element.ownerPid(), element.id() >> 2);
    // A part has no life of its own: once its window is gone, the part is invalid too.
    if (!b_->resolve(window)) return error(AXError::invalidElement);
    if (attribute == QLatin1String("AXWindow") || attribute == QLatin1String("AXParent")) {
        return value(window);
    }
    if (attribute == QLatin1String("AXRole")) {
        return value(part == kCloseButton ? QStringLiteral("AXButton") : QStringLiteral("AXGroup"));
    }
    if (attribute == QLatin1String("AXSubrole") && part == kCloseButton) {
        return value(QStringLiteral("AXCloseButton"));
    }
    return error(AXError::attributeUnsupported);
}

int X11Accessibility::setAttribute(const AXElement& element, const QString& attribute,
                                   const AXValue& v) {
    if (element.kind() == AXElement::Kind::Application) {
        // The type is checked before the name, so a value that is not a `bool` gives
        // `illegalArgument` whatever the attribute.
        const bool* flag = std::get_if<bool>(&v);
        if (!flag) return AXError::illegalArgument;
        const std::int32_t pid = element.ownerPid();
        if (!processExists(pid)) return AXError::invalidElement;
        if (attribute == QLatin1String("AXHidden")) {
            const bool done = *flag ? b_->hideApplication(pid) : b_->unhideApplication(pid);
            return done ? AXError::success : AXError::cannotComplete;
        }
        if (attribute == QLatin1String("AXFrontmost")) {
            // An application cannot be sent to the back this way: `false` is accepted and does
            // nothing.
            if (*flag) activateApplication(*b_, pid);
            return AXError::success;
        }
        return AXError::attributeUnsupported;
    }
    const std::optional<xcb_window_t> window = b_->resolve(element);
    if (!window) return AXError::invalidElement;
    if (attribute == QLatin1String("AXPosition")) {
        const Point* p = std::get_if<Point>(&v);
        if (!p) return AXError::illegalArgument;
        // Position and size are queued apart, each leaving the other unset. `lround` rounds halves
        // away from zero, so 10.5 becomes 11 and -10.5 becomes -11. Success means that the change
        // was queued, not that the window has moved.
        b_->queueFrame(*window, QPoint(int(std::lround(p->x)), int(std::lround(p->y))),
                       std::nullopt);
        return AXError::success;
    }
    if (attribute == QLatin1String("AXSize")) {
        const Size* s = std::get_if<Size>(&v);
        if (!s) return AXError::illegalArgument;
        b_->queueFrame(*window, std::nullopt,
                       QSize(int(std::lround(s->width)), int(std::lround(s->height))));
        return AXError::success;
    }
    const bool* flag = std::get_if<bool>(&v);
    if (!flag) return AXError::illegalArgument;
    if (attribute == QLatin1String("AXMinimized")) {
        *flag ? b_->iconify(*window) : b_->deiconify(*window);
        return AXError::success;
    }
    if (attribute == QLatin1String("AXMain") || attribute == QLatin1String("AXFocused")) {
        // Focus can be given but not taken away, so `false` succeeds without any effect.
        if (!*flag) return AXError::success;
        b_->noteActive(element.ownerPid(), *window);
        b_->activate(*window);
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXResult<bool> X11Accessibility::isAttributeSettable(const AXElement& element,
                                                     const QString& attribute) const {
    if (element.kind() == AXElement::Kind::Application) {
        return AXResult<bool>::ok(attribute == QLatin1String("AXHidden") ||
                                  attribute == QLatin1String("AXFrontmost"));
    }
    const std::optional<xcb_window_t> window = b_->resolve(element);
    if (!window) return AXResult<bool>::error(AXError::invalidElement);
    const bool position = attribute == QLatin1String("AXPosition");
    // Position and size depend on the state of the window and are worked out below. The three
    // names listed here can be set on any window that resolves, and an unknown name gives `false`,
    // not an error.
    if (!position && attribute != QLatin1String("AXSize")) {
        return AXResult<bool>::ok(attribute == QLatin1String("AXMinimized") ||
                                  attribute == QLatin1String("AXMain") ||
                                  attribute == QLatin1String("AXFocused"));
    }
    const std::optional<ClientInfo> info = b_->clientInfo(*window);
    if (!info) return AXResult<bool>::error(AXError::invalidElement);
    Connection& c = b_->request();
    // Fullscreen is tested first and overrules the list of allowed actions: such a window can be
    // neither moved nor resized.
    if (info->has(c.atom(Atom::NetWmStateFullscreen))) return AXResult<bool>::ok(false);
    // A window of fixed size can still be moved, so only the size is refused.
    if (!position && info->fixedSize) return AXResult<bool>::ok(false);
    // When the window carries a list of allowed actions it decides; without one, the change is
    // taken to be possible.
    if (info->allowedActions) {
        const Atom action = position ? Atom::ActionMove : Atom::ActionResize;
        return AXResult<bool>::ok(info->allowedActions->contains(c.atom(action)));
    }
    return AXResult<bool>::ok(true);
}

int X11Accessibility::performAction(const AXElement& element, const QString& action) {
    // Raising does not activate the window; focus goes through `setAttribute` with "AXMain" or
    // "AXFocused".
    if (element.kind() == AXElement::Kind::Window && action == QLatin1String("AXRaise")) {
        const std::optional<xcb_window_t> window = b_->resolve(element);
        if (!window) return AXError::invalidElement;
        b_->raise(*window);
        return AXError::success;
    }
    if (element.kind() == AXElement::Kind::Other && (element.id() & 3u) == kCloseButton &&
        action == QLatin1String("AXPress")) {
        const AXElement window(AXElement::Kind::Window, element.ownerPid(), element.id() >> 2);
        // The button is only a number derived from its window, so pressing it means finding that
        // window again, which may have closed since.
        const std::optional<xcb_window_t> w = b_->resolve(window);
        if (!w) return AXError::invalidElement;
        // The manager asks the application to close (it may ask to save).
        b_->send(*w, Atom::NetCloseWindow, {b_->lastTime(), 2, 0, 0, 0});
        // Success tells that the request was sent; the window may still be open, and may stay open
        // if the user cancels.
        return AXError::success;
    }
    return AXError::actionUnsupported;
}

std::optional<std::int32_t> X11Accessibility::pid(const AXElement& element) const {
    switch (element.kind()) {
        case AXElement::Kind::Application:
            return element.ownerPid();
        case AXElement::Kind::Window:
            if (!b_->resolve(element)) return std::nullopt;
            return element.ownerPid();
        case AXElement::Kind::Other:
            // No managed window stands behind these ids, so the stored owner is returned without a
            // check that the element still exists. The other parts are valid only while their
            // window resolves.
            if ((element.id() & 3u) == kForeign || (element.id() & 3u) == kInner) {
                return element.ownerPid();
            }
            if (!b_->resolve(
                    AXElement(AXElement::Kind::Window, element.ownerPid(), element.id() >> 2))) {
                return std::nullopt;
            }
            return element.ownerPid();
        default:
            return std::nullopt;
    }
}

std::optional<std::uint32_t> X11Accessibility::windowNumber(const AXElement& element) const {
    const std::optional<xcb_window_t> window = b_->resolve(element);
    if (!window) return std::nullopt;
    // The X window id itself serves as the window number.
    return *window;
}

// Resolves the elements and has their frames read in one call, ahead of single queries for
// position or size. Elements that no longer resolve are skipped, so one closed window does not
// spoil the batch.
void X11Accessibility::readAhead(const AXElementList& elements) {
    QList<xcb_window_t> windows;
    windows.reserve(elements.size());
    for (const AXElement& element : elements) {
        if (const std::optional<xcb_window_t> window = b_->resolve(element))
            windows.append(*window);
    }
    b_->readFramesAhead(windows);
}

int X11Accessibility::setMessagingTimeout(const AXElement& element, double seconds) {
    if (seconds < 0) return AXError::illegalArgument;
    if (element.kind() == AXElement::Kind::Application ||
        element.kind() == AXElement::Kind::Window) {
        // The timeout belongs to the process: setting it on one window changes it for the owner's
        // other windows too. Other kinds of element are accepted without effect.
        b_->setTimeout(element.ownerPid(), seconds);
    }
    return AXError::success;
}

AXResult<std::shared_ptr<AXObserver>> X11Accessibility::createObserver(
    std::int32_t pid, AXObserver::Callback callback) {
    if (b_->request().hasError()) {
        return AXResult<std::shared_ptr<AXObserver>>::error(AXError::cannotComplete);
    }
    // The pid is not checked here; a process that has ended shows up when `addNotification` is
    // called for its application element.
    auto observer = std::make_shared<Observer>(b_, pid, std::move(callback));
    b_->addObserver(observer);
    return AXResult<std::shared_ptr<AXObserver>>::ok(observer);
}

}  // namespace ordivo::x11
