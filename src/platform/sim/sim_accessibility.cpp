/*
 * Answers accessibility calls from the state of a simulated desktop instead of from running
 * applications. An AXElement is only a handle of kind, process and id, so reads, writes and
 * actions look its target up again on each call, and a handle whose target is gone yields
 * invalidElement. copyAttribute fans reads out by kind, while setAttribute and performAction
 * change the desktop and leave through record. These entry points take the desktop's mutex, and
 * the read and write helpers they call rely on it being held. Without trust they report
 * apiDisabled.
 */
#include <algorithm>
#include <cmath>

#include "platform/sim/desktop_internal.h"

namespace ordivo::sim {

namespace {

using Kind = AXElement::Kind;

AXResult<AXValue> value(AXValue v) {
    return AXResult<AXValue>::ok(std::move(v));
}

AXResult<AXValue> error(int code) {
    return AXResult<AXValue>::error(code);
}

// Both dimensions must differ by less than one point: 800.6 counts as 800, but 801 against 800
// does not. This lets a refused size match despite fractions in the request.
bool sameSize(const Size& a, const Size& b) {
    return std::abs(a.width - b.width) < 1 && std::abs(a.height - b.height) < 1;
}

}  // namespace

// Counts the request even when trust is already there or is not granted. It can turn trust on but
// never off, and returns the state after the request.
bool SimAccessibility::requestTrust() {
    const Desktop::Lock lock(d_.mutex_);
    ++d_.trustRequests;
    if (d_.grantOnRequest_) d_.trusted_ = true;
    return d_.trusted_;
}

AXElement SimAccessibility::systemWide() const {
    return AXElement(Kind::SystemWide, 0, 0);
}

// Builds the handle without looking the process up, so it succeeds for a pid that has no
// application; reading from such a handle then gives invalidElement.
AXElement SimAccessibility::application(std::int32_t pid) const {
    return AXElement(Kind::Application, pid, static_cast<std::uint32_t>(pid));
}

AXResult<AXValue> SimAccessibility::copyAttribute(const AXElement& element,
                                                  const QString& attribute) const {
    const Desktop::Lock lock(d_.mutex_);
    // Counted before the trust check, so refused reads are part of the number too.
    ++d_.axReads;
    if (!d_.trusted_) return error(AXError::apiDisabled);
    switch (element.kind()) {
        case Kind::SystemWide: {
            if (attribute == QLatin1String("AXRole")) return value(QStringLiteral("AXSystemWide"));
            if (attribute != QLatin1String("AXFocusedApplication"))
                return error(AXError::attributeUnsupported);
            // The attribute is known but has nothing to name while no application is frontmost,
            // hence noValue rather than attributeUnsupported.
            if (!d_.frontmost_) return error(AXError::noValue);
            return value(application(*d_.frontmost_));
        }
        case Kind::Application: {
            const Desktop::App* app = d_.findApp(element.ownerPid());
            if (!app) return error(AXError::invalidElement);
            return readApp(*app, attribute);
        }
        case Kind::Window: {
            const Desktop::Window* w = d_.findWindow(element);
            if (!w) return error(AXError::invalidElement);
            return readWindow(*w, attribute);
        }
        case Kind::Other:
            // Ids of this kind come in two layouts: scripted elements carry scriptedElementBit and
            // are keys into elements_, while window parts pack a window id with a part number. The
            // bit has to be tested first, because readPart would split a scripted id into a window
            // and part that mean nothing.
            if (element.id() & scriptedElementBit) return readElement(element, attribute);
            return readPart(element, attribute);
        case Kind::None:
            break;
    }
    return error(AXError::illegalArgument);
}

AXResult<AXValue> SimAccessibility::readApp(const Desktop::App& app,
                                            const QString& attribute) const {
    const std::int32_t pid = app.setup.pid;
    if (attribute == QLatin1String("AXRole")) return value(QStringLiteral("AXApplication"));
    if (attribute == QLatin1String("AXTitle")) return value(app.setup.name);
    if (attribute == QLatin1String("AXHidden")) return value(app.setup.hidden);
    // frontmost_ is optional; when it is empty the comparison is simply false.
    if (attribute == QLatin1String("AXFrontmost")) return value(d_.frontmost_ == pid);
    if (attribute == QLatin1String("AXWindows")) {
        // An unreadable list is an error and not an empty list, so callers can tell it from an
        // application without windows.
        if (!app.setup.windowsReadable) return error(AXError::cannotComplete);
        return value(d_.windowsOf(pid));
    }
    // The desktop keeps one focused window per application, and it answers for both attributes.
    if (attribute == QLatin1String("AXFocusedWindow") ||
        attribute == QLatin1String("AXMainWindow")) {
        const std::optional<AXElement> w = d_.focusedWindow(pid);
        if (!w) return error(AXError::noValue);
        return value(*w);
    }
    if (attribute == QLatin1String("AXEnhancedUserInterface")) {
        // An empty optional means the application lacks the attribute. writeApp and
        // isAttributeSettable go by the same optional, so the three agree.
        if (!app.setup.enhancedUserInterface) return error(AXError::attributeUnsupported);
        return value(*app.setup.enhancedUserInterface);
    }
    return error(AXError::attributeUnsupported);
}

// Each readability switch in the setup fails just its own attribute: minimized then looks
// unsupported, while position and size look supported but without a value.
AXResult<AXValue> SimAccessibility::readWindow(const Desktop::Window& w,
                                               const QString& attribute) const {
    const WindowSetup& s = w.setup;
    if (attribute == QLatin1String("AXRole")) return value(s.role);
    if (attribute == QLatin1String("AXSubrole")) return value(s.subrole);
    if (attribute == QLatin1String("AXTitle")) return value(s.title);
    if (attribute == QLatin1String("AXFullScreen")) return value(s.fullScreen);
    if (attribute == QLatin1String("AXParent")) return value(application(w.pid));
    if (attribute == QLatin1String("AXWindow")) return value(w.element());
    if (attribute == QLatin1String("AXMinimized")) {
        if (!s.minimizedReadable) return error(AXError::attributeUnsupported);
        return value(s.minimized);
    }
    if (attribute == QLatin1String("AXPosition")) {
        if (!s.positionReadable) return error(AXError::noValue);
        return value(s.frame.origin);
    }
    if (attribute == QLatin1String("AXSize")) {
        if (!s.sizeReadable) return error(AXError::noValue);
        return value(s.frame.size);
    }
    if (attribute == QLatin1String("AXMain") || attribute == QLatin1String("AXFocused")) {
        // Main and focused are the same state here, relative to the window's own application: a
        // window can be focused in this sense while another application is frontmost. Without a
        // focused window the answer is false, not an error.
        return value(d_.focusedWindow(w.pid) == w.element());
    }
    if (attribute == QLatin1String("AXCloseButton")) {
        if (!s.hasCloseButton) return error(AXError::noValue);
        return value(partOf(w.element(), closeButtonPart));
    }
    return error(AXError::attributeUnsupported);
}

// Takes a part's id apart: the low two bits are the part, the rest is the window's id. An id of 30
// is part 2 of window 7 (30 & 3 and 30 >> 2). A part has no entry of its own, so it is valid just
// as long as its window is found.
AXResult<AXValue> SimAccessibility::readPart(const AXElement& element,
                                             const QString& attribute) const {
    const AXElement window(Kind::Window, element.ownerPid(), element.id() >> 2);
    const Desktop::Window* w = d_.findWindow(window);
    if (!w) return error(AXError::invalidElement);
    const std::uint64_t part = element.id() & 3;
    // Parent and window are the same element, so a climb from a part reaches the window in one
    // step.
    if (attribute == QLatin1String("AXWindow") || attribute == QLatin1String("AXParent"))
        return value(window);
    if (part == closeButtonPart) {
        if (attribute == QLatin1String("AXRole")) return value(QStringLiteral("AXButton"));
        if (attribute == QLatin1String("AXSubrole")) return value(QStringLiteral("AXCloseButton"));
    } else if (attribute == QLatin1String("AXRole")) {
        return value(QStringLiteral("AXGroup"));
    }
    return error(AXError::attributeUnsupported);
}

// Reads a scripted element. Parent, window, position and size come from the element's own fields,
// and entries of those names in its scripted attributes are never consulted; other names are
// looked up there.
AXResult<AXValue> SimAccessibility::readElement(const AXElement& element,
                                                const QString& attribute) const {
    const auto it = d_.elements_.find(element.id());
    // The entry alone is not enough: an element also counts as gone once its window can't be
    // found.
    if (it == d_.elements_.end() || !d_.findWindow(it->second->window)) {
        return error(AXError::invalidElement);
    }
    const Desktop::Element& e = *it->second;
    if (attribute == QLatin1String("AXParent")) return value(e.parent);
    if (attribute == QLatin1String("AXWindow")) return value(e.window);
    if (attribute == QLatin1String("AXPosition") || attribute == QLatin1String("AXSize")) {
        if (!e.setup.frame) return error(AXError::noValue);
        if (attribute == QLatin1String("AXPosition")) return value(e.setup.frame->origin);
        return value(e.setup.frame->size);
    }
    const auto found = e.setup.attributes.constFind(attribute);
    if (found == e.setup.attributes.cend()) return error(AXError::attributeUnsupported);
    return value(*found);
}

// Finds the innermost element under the point, or none. It walks the list from the back, so the
// last of overlapping siblings wins, and then descends into that one alone; if no child contains
// the point, the element itself is the answer. An element without a frame, or whose frame misses
// the point, is skipped together with its children. Each id in the list must be in elements_,
// since at() throws otherwise.
std::optional<AXElement> SimAccessibility::deepestAt(const QList<AXElement>& elements,
                                                     Point p) const {
    for (auto it = elements.crbegin(); it != elements.crend(); ++it) {
        const Desktop::Element& e = *d_.elements_.at(it->id());
        if (!e.setup.frame || !e.setup.frame->contains(p)) continue;
        return deepestAt(e.children, p).value_or(e.self);
    }
    return std::nullopt;
}

// Hands the result back unchanged so that callers can end with it. Failed calls are logged like
// successful ones, but only while recordWrites_ is on.
int SimAccessibility::record(const AXElement& element, const QString& name,
                             std::optional<AXValue> v, int result) {
    if (d_.recordWrites_) d_.axCalls.append(AXCall{element, name, std::move(v), result});
    return result;
}

// Only applications and windows take writes; other kinds keep the initial attributeUnsupported.
// There is a single way out, so refused writes reach record as well.
int SimAccessibility::setAttribute(const AXElement& element, const QString& attribute,
                                   const AXValue& v) {
    const Desktop::Lock lock(d_.mutex_);
    int result = AXError::attributeUnsupported;
    if (!d_.trusted_) {
        result = AXError::apiDisabled;
    } else if (element.kind() == Kind::Application) {
        Desktop::App* app = d_.findApp(element.ownerPid());
        result = app ? writeApp(*app, attribute, v) : AXError::invalidElement;
    } else if (element.kind() == Kind::Window) {
        Desktop::Window* w = d_.findWindow(element);
        result = w ? writeWindow(*w, attribute, v) : AXError::invalidElement;
    }
    return record(element, attribute, v, result);
}

int SimAccessibility::writeApp(Desktop::App& app, const QString& attribute, const AXValue& v) {
    const bool* flag = std::get_if<bool>(&v);
    // The type is checked before the name, so a value that is not a bool gives illegalArgument
    // even for an unknown attribute.
    if (!flag) return AXError::illegalArgument;
    const std::int32_t pid = app.setup.pid;
    if (attribute == QLatin1String("AXHidden")) {
        d_.setHidden(pid, *flag);
    } else if (attribute == QLatin1String("AXFrontmost")) {
        // Writing false changes nothing and still reports success.
        if (*flag) d_.activate(pid);
    } else if (attribute == QLatin1String("AXEnhancedUserInterface")) {
        if (!app.setup.enhancedUserInterface) return AXError::attributeUnsupported;
        app.setup.enhancedUserInterface = *flag;
    } else {
        return AXError::attributeUnsupported;
    }
    return AXError::success;
}

int SimAccessibility::writeWindow(Desktop::Window& w, const QString& attribute, const AXValue& v) {
    WindowSetup& s = w.setup;
    const AXElement element = w.element();
    if (attribute == QLatin1String("AXPosition")) {
        const Point* p = std::get_if<Point>(&v);
        if (!p) return AXError::illegalArgument;
        // A value of the wrong type is reported before the fault switch is looked at, so
        // cannotComplete here means a well-formed write that the window refuses.
        if (!s.positionSettable) return AXError::cannotComplete;
        // The move goes through the desktop with the current size, so only the origin changes.
        d_.moveWindow(element, Rect(*p, s.frame.size));
        return AXError::success;
    }
    if (attribute == QLatin1String("AXSize")) {
        const Size* z = std::get_if<Size>(&v);
        if (!z) return AXError::illegalArgument;
        if (!s.sizeSettable) return AXError::cannotComplete;
        // Applications answer success and keep the size they insist on.
        if (s.refusedSize && sameSize(*z, *s.refusedSize)) return AXError::success;
        // Each dimension is raised to the minimum on its own: asking for 300 by 900 with a minimum
        // of 400 by 200 gives 400 by 900. The write still reports success, so a caller learns the
        // real size only by reading it back.
        const Size size{std::max(z->width, s.minimumSize.width),
                        std::max(z->height, s.minimumSize.height)};
        d_.moveWindow(element, Rect(s.frame.origin, size));
        return AXError::success;
    }
    // The attributes from here on are flags, so any other type is refused before the name is
    // compared.
    const bool* flag = std::get_if<bool>(&v);
    if (!flag) return AXError::illegalArgument;
    if (attribute == QLatin1String("AXMinimized")) {
        d_.setMinimized(element, *flag);
    } else if (attribute == QLatin1String("AXMain") || attribute == QLatin1String("AXFocused")) {
        // Only true moves the focus; false succeeds without taking it away, as no other window is
        // named to receive it.
        if (*flag) d_.setFocus(d_.findApp(w.pid), &w);
    } else {
        return AXError::attributeUnsupported;
    }
    return AXError::success;
}

// Must stay in step with writeApp and writeWindow, which decide what a write really does. Unknown
// attributes are a plain false, while a vanished window or application is an error. These queries
// are not counted in axReads.
AXResult<bool> SimAccessibility::isAttributeSettable(const AXElement& element,
                                                     const QString& attribute) const {
    const Desktop::Lock lock(d_.mutex_);
    if (!d_.trusted_) return AXResult<bool>::error(AXError::apiDisabled);
    if (element.kind() == Kind::Window) {
        const Desktop::Window* w = d_.findWindow(element);
        if (!w) return AXResult<bool>::error(AXError::invalidElement);
        if (attribute == QLatin1String("AXPosition"))
            return AXResult<bool>::ok(w->setup.positionSettable);
        if (attribute == QLatin1String("AXSize")) return AXResult<bool>::ok(w->setup.sizeSettable);
        const bool settable = attribute == QLatin1String("AXMinimized") ||
                              attribute == QLatin1String("AXMain") ||
                              attribute == QLatin1String("AXFocused");
        return AXResult<bool>::ok(settable);
    }
    if (element.kind() == Kind::Application) {
        const Desktop::App* app = d_.findApp(element.ownerPid());
        if (!app) return AXResult<bool>::error(AXError::invalidElement);
        const bool settable = attribute == QLatin1String("AXHidden") ||
                              attribute == QLatin1String("AXFrontmost") ||
                              (attribute == QLatin1String("AXEnhancedUserInterface") &&
                               app->setup.enhancedUserInterface.has_value());
        return AXResult<bool>::ok(settable);
    }
    return AXResult<bool>::ok(false);
}

// Windows can be raised and close buttons pressed. The target is looked up before the action is
// compared, so a vanished window gives invalidElement whatever the action, and a live one asked
// for something else gives actionUnsupported. The outcome is recorded without a value.
int SimAccessibility::performAction(const AXElement& element, const QString& action) {
    const Desktop::Lock lock(d_.mutex_);
    int result = AXError::actionUnsupported;
    if (!d_.trusted_) {
        result = AXError::apiDisabled;
    } else if (element.kind() == Kind::Window) {
        if (!d_.findWindow(element)) {
            result = AXError::invalidElement;
        } else if (action == QLatin1String("AXRaise")) {
            d_.raiseWindow(element);
            result = AXError::success;
        }
    } else if (element.kind() == Kind::Other && (element.id() & 3) == closeButtonPart) {
        const AXElement window(Kind::Window, element.ownerPid(), element.id() >> 2);
        if (!d_.findWindow(window)) {
            result = AXError::invalidElement;
        } else if (action == QLatin1String("AXPress")) {
            d_.closeWindow(window);
            result = AXError::success;
        }
    }
    return record(element, action, std::nullopt, result);
}

AXResult<AXElement> SimAccessibility::elementAtPosition(const AXElement& root, Point p) const {
    const Desktop::Lock lock(d_.mutex_);
    if (!d_.trusted_) return AXResult<AXElement>::error(AXError::apiDisabled);
    if (root.kind() == Kind::Application) {
        // Noted before the scripted error is looked at, so hit tests that fail this way are listed
        // too.
        d_.hitTests.append(root.ownerPid());
        const Desktop::App* app = d_.findApp(root.ownerPid());
        if (app && app->setup.elementAtPositionError != 0) {
            return AXResult<AXElement>::error(app->setup.elementAtPositionError);
        }
    }
    // Goes through the stack from its end, so the last window in it that qualifies wins.
    for (auto it = d_.stack_.crbegin(); it != d_.stack_.crend(); ++it) {
        const Desktop::Window* w = it->second;
        const AXElement e = w->element();
        // Windows of other applications are passed over rather than blocking the search, so an
        // application root finds its own window even where another one covers it. Any other root
        // searches all windows.
        if (root.kind() == Kind::Application && e.ownerPid() != root.ownerPid()) continue;
        if (!d_.onScreen(*w) || !w->setup.frame.contains(p)) continue;
        QList<AXElement> top;
        // Collects only the elements directly under the window; deeper ones are reached by
        // deepestAt through their parents.
        for (const auto& [id, element] : d_.elements_) {
            if (element->parent == e) top.append(element->self);
        }
        // A fixed order by id settles overlaps: deepestAt starts at the back, so of elements 5 and
        // 9 under the same point, 9 is found.
        std::sort(top.begin(), top.end(),
                  [](const AXElement& a, const AXElement& b) { return a.id() < b.id(); });
        if (const std::optional<AXElement> inner = deepestAt(top, p)) {
            return AXResult<AXElement>::ok(*inner);
        }
        // The title bar belongs to the window itself; below it lies content.
        if (p.y < w->setup.frame.minY() + 28) return AXResult<AXElement>::ok(e);
        // For a window whose top is at 100, a y of 127 is still the title bar and 128 is already
        // content.
        return AXResult<AXElement>::ok(partOf(e, contentPart));
    }
    return AXResult<AXElement>::error(AXError::noValue);
}

// Reads the handle only, so it needs neither trust nor a living process. The system-wide element
// belongs to no process and gives none.
std::optional<std::int32_t> SimAccessibility::pid(const AXElement& element) const {
    if (!element.isValid() || element.kind() == Kind::SystemWide) return std::nullopt;
    return element.ownerPid();
}

std::optional<std::uint32_t> SimAccessibility::windowNumber(const AXElement& element) const {
    const Desktop::Lock lock(d_.mutex_);
    const Desktop::Window* w = d_.findWindow(element);
    // A number of 0 stands for a window that has none, and is reported the same way as an
    // unreadable one.
    if (!w || !w->setup.numberReadable || w->number == 0) return std::nullopt;
    return w->number;
}

int SimAccessibility::setMessagingTimeout(const AXElement& element, double seconds) {
    if (!element.isValid()) return AXError::illegalArgument;
    // The window list sets it from background threads.
    const Desktop::Lock lock(d_.mutex_);
    // Kept per element, with a later timeout replacing the earlier one. Neither trust nor an
    // existing target is required.
    d_.messagingTimeouts.insert(element, seconds);
    return AXError::success;
}

AXResult<std::shared_ptr<AXObserver>> SimAccessibility::createObserver(
    std::int32_t pid, AXObserver::Callback callback) {
    const Desktop::Lock lock(d_.mutex_);
    using Result = AXResult<std::shared_ptr<AXObserver>>;
    if (!d_.trusted_) return Result::error(AXError::apiDisabled);
    // Counted before the scripted failure, so failed creations count as attempts too; untrusted
    // calls don't. An unknown pid still gets an observer, and addNotification is what refuses it.
    d_.attempts_[pid] += 1;
    if (const Desktop::App* app = d_.findApp(pid); app && app->setup.observerCreateError != 0) {
        return Result::error(app->setup.observerCreateError);
    }
    auto observer = std::make_shared<SimObserver>(d_.self_, pid, std::move(callback));
    d_.observers_[pid].push_back(observer);
    return Result::ok(observer);
}

int SimObserver::addNotification(const AXElement& element, const QString& notification) {
    // The desktop is reached through a shared slot that may hold null, and this has to be checked
    // before locking because the mutex lives in the desktop.
    Desktop* d = *desktop_;
    if (!d) return AXError::invalidElement;
    const Desktop::Lock lock(d->mutex_);
    if (!d->trusted_) return AXError::apiDisabled;
    if (element.ownerPid() != pid_) return AXError::illegalArgument;
    const Desktop::App* app = d->findApp(pid_);
    if (!app) return AXError::invalidElement;
    // Plays an application that is slow to answer: with answersFromAttempt at 3, registering on
    // the application element fails while observerAttempts gives 1 or 2. Registrations on its
    // windows are not held back by this.
    if (element.kind() == AXElement::Kind::Application &&
        d->observerAttempts(pid_) < app->setup.answersFromAttempt) {
        return AXError::cannotComplete;
    }
    if (element.kind() == AXElement::Kind::Window) {
        const Desktop::Window* w = d->findWindow(element);
        if (!w) return AXError::invalidElement;
        if (!w->setup.observable) return AXError::cannotComplete;
    }
    // A registration is the pair of element and notification, so one element can have several
    // notifications, but the same pair twice is reported as already registered.
    const auto key = qMakePair(element, notification);
    if (registered_.contains(key)) return AXError::notificationAlreadyRegistered;
    registered_.insert(key);
    return AXError::success;
}

// Works from the registered set alone, so it answers even without trust or a desktop. Removing the
// same pair a second time gives notificationNotRegistered.
int SimObserver::removeNotification(const AXElement& element, const QString& notification) {
    return registered_.remove(qMakePair(element, notification))
               ? AXError::success
               : AXError::notificationNotRegistered;
}

}  // namespace ordivo::sim
