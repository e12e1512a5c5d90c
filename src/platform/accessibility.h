#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "platform/geometry.h"

namespace ordivo {

// One user-interface element of another application (or of the whole
// system) as the accessibility service knows it: the system-wide element,
// an application, a window, or any other element (a close button, the
// element under the pointer). A small value handle: two handles are equal
// exactly when they name the same element, and equal handles hash alike, for
// as long as the element lives. A destroyed element keeps comparing equal to
// the handles taken while it lived; its identity is never handed out again.
class AXElement {
  public:
    enum class Kind : std::uint8_t { None, SystemWide, Application, Window, Other };

    AXElement() = default;
    AXElement(Kind kind, std::int32_t pid, std::uint64_t id) : kind_(kind), pid_(pid), id_(id) {}

    bool isValid() const { return kind_ != Kind::None; }
    Kind kind() const { return kind_; }
    // The process the element belongs to as the backend recorded it; use
    // `Accessibility::pid` to ask the service.
    std::int32_t ownerPid() const { return pid_; }
    // The backend's identity of the element within its kind.
    std::uint64_t id() const { return id_; }

    // Stable for the element's life; used as a map key where the element
    // itself is not kept.
    std::size_t hash() const;

    friend bool operator==(const AXElement&, const AXElement&) = default;

  private:
    Kind kind_ = Kind::None;
    std::int32_t pid_ = 0;
    std::uint64_t id_ = 0;
};

using AXElementList = QList<AXElement>;

// An attribute's value as read or written: a Boolean, a number, text, a
// boxed point or size, one element, a list of elements or a URL.
using AXValue = std::variant<bool, double, QString, Point, Size, AXElement, AXElementList, QUrl>;

// The result codes the callers test. Any other non-zero value is a failure
// whose number is only logged.
namespace AXError {
inline constexpr int success = 0;
inline constexpr int failure = -25200;
inline constexpr int illegalArgument = -25201;
inline constexpr int invalidElement = -25202;
inline constexpr int cannotComplete = -25204;
inline constexpr int attributeUnsupported = -25205;
inline constexpr int actionUnsupported = -25206;
inline constexpr int notificationUnsupported = -25207;
// Adding a notification that is already registered for that element.
inline constexpr int notificationAlreadyRegistered = -25209;
inline constexpr int notificationNotRegistered = -25210;
// The process is not trusted for accessibility.
inline constexpr int apiDisabled = -25211;
inline constexpr int noValue = -25212;
}  // namespace AXError

// A value or the code of the failure that prevented it.
template <typename T>
struct AXResult {
    int code = AXError::failure;
    std::optional<T> value;

    static AXResult ok(T v) { return AXResult{AXError::success, std::move(v)}; }
    static AXResult error(int c) { return AXResult{c, std::nullopt}; }
    bool succeeded() const { return code == AXError::success && value.has_value(); }
};

// Watches the elements of one process and reports their notifications by
// name. Notifications are delivered on the main loop, only once the observer
// is attached to it and only while the observer lives.
class AXObserver {
  public:
    using Callback = std::function<void(const AXElement& element, const QString& notification)>;
    virtual ~AXObserver() = default;

    virtual std::int32_t pid() const = 0;
    // 0 on success; AXError::notificationAlreadyRegistered when this observer
    // already has `notification` on `element`; another code otherwise.
    virtual int addNotification(const AXElement& element, const QString& notification) = 0;
    virtual int removeNotification(const AXElement& element, const QString& notification) = 0;
    // Starts delivery on the main loop. Idempotent.
    virtual void attachToMainLoop() = 0;
};

// The accessibility service: reads, writes and watches the user-interface
// elements of other applications. Attribute and action names are the
// service's own strings ("AXWindows", "AXPosition", "AXRaise", ...).
// Frames are in accessibility coordinates: origin at the top-left corner of
// the first screen, y growing downwards.
//
// The window list is built off the main thread, so every backend takes reads
// (trust, attributes, settability, hit tests, window numbers) from any
// thread; writes, actions and observers stay on the main thread.
//
// X11 mapping: applications are the clients grouped by process (the X
// resource extension's client pid, else _NET_WM_PID), windows
// the top-level clients of _NET_CLIENT_LIST; "AXTitle" is _NET_WM_NAME,
// "AXPosition"/"AXSize" come from XGetGeometry + XTranslateCoordinates and are
// set with _NET_MOVERESIZE_WINDOW; "AXMinimized" is _NET_WM_STATE_HIDDEN;
// "AXRaise"/"AXMain" send _NET_ACTIVE_WINDOW; "AXHidden" iconifies every
// window of the process; observers select StructureNotify and PropertyNotify
// on the windows and SubstructureNotify on the root. The window number is the
// X window id. Trust is always granted there. The elements inside a window
// come from the accessibility bus (AT-SPI, `AtspiElements`): a hit test of an
// application gives its deepest element at the point, which answers its
// role, name, description, value, selected text, help, link, parent, window
// and frame; where the bus is absent or the application shows nothing there,
// the window under the point stands for it and `innerElementsNote` says why.
class Accessibility {
  public:
    virtual ~Accessibility() = default;

    // Whether this process may use the service now.
    virtual bool isTrusted() const = 0;
    // Asks the user to grant trust (the system shows its own prompt where it
    // has one). Returns whether the process is trusted right now.
    virtual bool requestTrust() = 0;

    virtual AXElement systemWide() const = 0;
    // The element of the application with this process id. Always made, even
    // for a process that does not exist; reads on it then fail.
    virtual AXElement application(std::int32_t pid) const = 0;

    virtual AXResult<AXValue> copyAttribute(const AXElement& element,
                                            const QString& attribute) const = 0;
    virtual int setAttribute(const AXElement& element, const QString& attribute,
                             const AXValue& value) = 0;
    virtual AXResult<bool> isAttributeSettable(const AXElement& element,
                                               const QString& attribute) const = 0;
    virtual int performAction(const AXElement& element, const QString& action) = 0;

    // The deepest element at a point (accessibility coordinates), asked of
    // `root`: the system-wide element or an application.
    virtual AXResult<AXElement> elementAtPosition(const AXElement& root, Point point) const = 0;
    virtual std::optional<std::int32_t> pid(const AXElement& element) const = 0;
    // The window-server number of a window element; none when it cannot be
    // read or is 0.
    virtual std::optional<std::uint32_t> windowNumber(const AXElement& element) const = 0;
    // Why the elements inside this application's windows cannot be read;
    // the service then answers its hit tests with the window under the
    // point. Empty when they can be read.
    virtual QString innerElementsNote(std::int32_t pid) const {
        (void)pid;
        return {};
    }
    // A hint that the position and size of these windows are about to be
    // read, one window after the other: a service that answers many windows
    // for the price of one reads them all now.
    virtual void readAhead(const AXElementList& windows) { (void)windows; }
    // How long calls to the element's application may block, in seconds.
    virtual int setMessagingTimeout(const AXElement& element, double seconds) = 0;

    // An observer for one process; fails with a code.
    virtual AXResult<std::shared_ptr<AXObserver>> createObserver(std::int32_t pid,
                                                                 AXObserver::Callback callback) = 0;
};

// A service that answers every call with "not trusted": for sessions without
// a desktop backend.
class UnavailableAccessibility final : public Accessibility {
  public:
    bool isTrusted() const override { return false; }
    bool requestTrust() override { return false; }
    AXElement systemWide() const override;
    AXElement application(std::int32_t pid) const override;
    AXResult<AXValue> copyAttribute(const AXElement&, const QString&) const override;
    int setAttribute(const AXElement&, const QString&, const AXValue&) override;
    AXResult<bool> isAttributeSettable(const AXElement&, const QString&) const override;
    int performAction(const AXElement&, const QString&) override;
    AXResult<AXElement> elementAtPosition(const AXElement&, Point) const override;
    std::optional<std::int32_t> pid(const AXElement& element) const override;
    std::optional<std::uint32_t> windowNumber(const AXElement&) const override;
    int setMessagingTimeout(const AXElement&, double) override;
    AXResult<std::shared_ptr<AXObserver>> createObserver(std::int32_t,
                                                         AXObserver::Callback) override;
};

inline std::size_t qHash(const AXElement& element, std::size_t seed = 0) noexcept {
    return qHashMulti(seed, static_cast<int>(element.kind()), element.ownerPid(), element.id());
}

}  // namespace ordivo

template <>
struct std::hash<ordivo::AXElement> {
    std::size_t operator()(const ordivo::AXElement& element) const noexcept {
        return element.hash();
    }
};
