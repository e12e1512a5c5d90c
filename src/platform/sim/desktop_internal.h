/*
 * Models a desktop as plain records and answers the platform interfaces from them. The service
 * classes that hold a Desktop reference keep almost no state of their own: most calls go straight
 * to the Desktop, so a change made through one service shows at the next read through another, and
 * the Desktop must outlive them. SimObserver and SimEventTap work differently, because they are
 * handed out to callers: one reaches the desktop through a shared pointer cell, the other shares a
 * Tap record with it. Several calls only record what was asked, such as posted events and revealed
 * files, so that it can be inspected afterwards.
 */
#pragma once

// The simulated desktop's own records and the service classes that expose
// it through the platform interfaces. Only the sim's sources include this.

#include <QSet>

#include "platform/accessibility.h"
#include "platform/applications.h"
#include "platform/desktops.h"
#include "platform/displays.h"
#include "platform/executor.h"
#include "platform/hotkeys.h"
#include "platform/input.h"
#include "platform/login_item.h"
#include "platform/pasteboard.h"
#include "platform/preferences.h"
#include "platform/screen_capture.h"
#include "platform/sim/desktop.h"
#include "platform/window_server.h"

namespace ordivo::sim {

struct Desktop::Window {
    std::uint64_t uid = 0;
    std::int32_t pid = 0;
    std::uint32_t number = 0;
    WindowSetup setup;
    std::int64_t desktop = 0;
    std::uint64_t stamp = 0;  // the higher, the nearer the front
    // The handle is built from pid and uid. The window number plays no part in it, so a handle
    // does not depend on that number being known or readable.
    AXElement element() const { return AXElement(AXElement::Kind::Window, pid, uid); }
};

struct Desktop::App {
    AppSetup setup;
    std::optional<std::uint64_t> focused;
    // The key is a copy of the window's stamp, so a window that gets a new stamp must be taken out
    // and inserted again, or the order goes stale. The raw pointers own nothing: an entry has to
    // go before its Window is freed.
    std::map<std::uint64_t, Window*> windows;  // by stacking stamp, back to front
};

// Relatives are kept as handles, not pointers. Following one takes a lookup, and a handle to
// something already gone cannot dangle.
struct Desktop::Element {
    AXElement self;
    AXElement parent;
    AXElement window;
    ElementSetup setup;
    QList<AXElement> children;  // in the order they were added
};

struct Desktop::SpaceSet {
    std::optional<std::uint32_t> display;  // none: the shared set
    std::vector<DesktopSetup> desktops;
    std::int64_t current = 0;
};

// Shared between the desktop side and the SimEventTap given to the caller, so the record can
// outlive that object.
struct Desktop::Tap {
    EventTapOptions options;
    Input::TapCallback callback;
    bool enabled = true;
    // Cleared for good when the SimEventTap is destroyed, unlike `enabled`, which can go back and
    // forth.
    bool alive = true;
    // Set by the SimEventTap constructor and not reset by its destructor, so it may be used only
    // while `alive` is true.
    const EventTap* handle = nullptr;
};

struct Desktop::Monitor {
    std::uint64_t token = 0;
    EventMask mask = 0;
    Input::GlobalHandler global;
    Input::LocalHandler local;
};

// `id` is chosen by the caller at registration, while `ref` is what unregistering takes. The two
// are not interchangeable.
struct Desktop::HotKey {
    HotKeyRef ref;
    std::uint32_t id = 0;
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
};

// Element identities of the parts of a window.
inline constexpr std::uint64_t closeButtonPart = 1;
// Part numbers must fit in the two low bits that partOf() frees, so they lie between 0 and 3.
inline constexpr std::uint64_t contentPart = 2;
// Shifts the window's id up by two bits and puts the part number below it: for window id 5 the
// close button is 21 and the content is 22. Shifting right by two gives the window id back. Window
// ids must stay below 2^60, since a higher bit would land on scriptedElementBit or be lost.
inline AXElement partOf(const AXElement& window, std::uint64_t part) {
    return AXElement(AXElement::Kind::Other, window.ownerPid(), (window.id() << 2) | part);
}
// Scripted elements carry this bit; window parts never do.
inline constexpr std::uint64_t scriptedElementBit = 1ull << 62;

// Keeps the registrations and the callback but delivers nothing itself. Delivering code asks
// wants() and attached(), then uses callback().
class SimObserver final : public AXObserver {
  public:
    SimObserver(std::shared_ptr<Desktop*> desktop, std::int32_t pid, Callback callback)
        : desktop_(std::move(desktop)), pid_(pid), callback_(std::move(callback)) {}
    std::int32_t pid() const override { return pid_; }
    int addNotification(const AXElement& element, const QString& notification) override;
    int removeNotification(const AXElement& element, const QString& notification) override;
    // Only sets a flag, which no method here clears again. Attaching twice is the same as
    // attaching once.
    void attachToMainLoop() override { attached_ = true; }

    // Matches element and name together: a registration for one element does not count for
    // another, nor for a different name on the same element.
    bool wants(const AXElement& on, const QString& name) const {
        return registered_.contains(qMakePair(on, name));
    }
    bool attached() const { return attached_; }
    const Callback& callback() const { return callback_; }

  private:
    // A shared pointer to a pointer: writing null into the shared cell is seen by all holders at
    // once, so an observer can outlive the Desktop. Test the inner pointer before using it.
    std::shared_ptr<Desktop*> desktop_;
    std::int32_t pid_;
    Callback callback_;
    bool attached_ = false;
    // A set holds a pair once however often it is inserted, so a single removal takes it out.
    QSet<QPair<AXElement, QString>> registered_;
};

class SimAccessibility final : public Accessibility {
  public:
    explicit SimAccessibility(Desktop& d) : d_(d) {}
    bool isTrusted() const override { return d_.trusted(); }
    bool requestTrust() override;
    AXElement systemWide() const override;
    AXElement application(std::int32_t pid) const override;
    AXResult<AXValue> copyAttribute(const AXElement& element,
                                    const QString& attribute) const override;
    int setAttribute(const AXElement& element, const QString& attribute,
                     const AXValue& value) override;
    AXResult<bool> isAttributeSettable(const AXElement& element,
                                       const QString& attribute) const override;
    int performAction(const AXElement& element, const QString& action) override;
    AXResult<AXElement> elementAtPosition(const AXElement& root, Point point) const override;
    std::optional<std::int32_t> pid(const AXElement& element) const override;
    std::optional<std::uint32_t> windowNumber(const AXElement& element) const override;
    // The process id is ignored: the same note is returned for every process.
    QString innerElementsNote(std::int32_t) const override { return d_.innerElementsNote; }
    int setMessagingTimeout(const AXElement& element, double seconds) override;
    AXResult<std::shared_ptr<AXObserver>> createObserver(std::int32_t pid,
                                                         AXObserver::Callback callback) override;

  private:
    // Windows and applications are passed as records, so the handle must have been resolved before
    // these calls. Parts and scripted elements are passed as handles and looked up inside.
    AXResult<AXValue> readWindow(const Desktop::Window& w, const QString& attribute) const;
    AXResult<AXValue> readApp(const Desktop::App& app, const QString& attribute) const;
    AXResult<AXValue> readPart(const AXElement& element, const QString& attribute) const;
    AXResult<AXValue> readElement(const AXElement& element, const QString& attribute) const;
    // The deepest scripted element under `p` among `elements`, if any.
    std::optional<AXElement> deepestAt(const QList<AXElement>& elements, Point p) const;
    int writeWindow(Desktop::Window& w, const QString& attribute, const AXValue& value);
    int writeApp(Desktop::App& app, const QString& attribute, const AXValue& value);
    int record(const AXElement& element, const QString& name, std::optional<AXValue> value,
               int result);
    Desktop& d_;
};

// Nothing is cached here, so a screen added or changed on the desktop shows at the next call.
class SimDisplays final : public Displays {
  public:
    explicit SimDisplays(Desktop& d) : d_(d) {}
    QList<DisplayInfo> screens() const override { return d_.screens(); }
    std::optional<std::uint32_t> mainDisplay() const override { return d_.mainDisplay(); }
    std::optional<QString> uuid(std::uint32_t display) const override {
        return d_.uuidOfDisplay(display);
    }
    Rect displayBounds(std::uint32_t display) const override { return d_.displayBounds(display); }

  private:
    Desktop& d_;
};

class SimDesktops final : public Desktops {
  public:
    explicit SimDesktops(Desktop& d) : d_(d) {}
    bool has(Function f) const override { return d_.hasFunction(f); }
    // The same constant at each call, whatever has() answers for the function.
    std::int32_t mainConnectionID() const override { return 0x5E55; }
    QVariant copyManagedDisplaySpaces(std::int32_t) const override;
    QVariant copySpacesForWindows(std::int32_t, int selectorMask,
                                  const QList<std::uint32_t>& windows) const override;
    std::optional<QString> mainDisplayUUID() const override;

  private:
    Desktop& d_;
};

class SimWindowServer final : public WindowServer {
  public:
    explicit SimWindowServer(Desktop& d) : d_(d) {}
    bool available() const override { return true; }
    QList<WindowInfo> windowList(bool onScreenOnly) const override {
        {
            // The inner braces release the mutex before windowList() runs, which leaves that call
            // free to take it. The count and the list are therefore not one atomic step.
            const Desktop::Lock lock(d_.mutex_);
            // Counted under the lock because the method is const yet changes shared state: two
            // unguarded increments from different threads could lose one.
            ++d_.windowListReads;
        }
        return d_.windowList(onScreenOnly);
    }

  private:
    Desktop& d_;
};

class SimApplications final : public Applications {
  public:
    explicit SimApplications(Desktop& d) : d_(d) {}
    QList<RunningApplication> running() const override { return d_.runningApplications(); }
    std::optional<RunningApplication> byPid(std::int32_t pid) const override {
        return d_.application(pid);
    }
    std::optional<RunningApplication> frontmost() const override;
    // Needs the desktop to know its own process: dereferencing an empty optional is undefined, so
    // the application for ownPid() must exist before this call.
    RunningApplication currentProcess() const override { return *d_.application(d_.ownPid()); }
    bool terminate(std::int32_t pid) override;
    bool activate(std::int32_t pid) override;
    bool hide(std::int32_t pid) override;
    bool unhide(std::int32_t pid) override;
    std::optional<QString> applicationLocation(const QString& id) const override {
        return d_.locationOf(id);
    }
    void openApplication(const QString& location, bool activates,
                         OpenCompletion completion) override {
        d_.open(location, activates, std::move(completion));
    }
    bool openUrl(const QUrl& url) override;
    // Only notes the path and reports success, whether or not such a file exists.
    bool revealFile(const QString& path) override {
        d_.revealedFiles.append(path);
        return true;
    }
    QIcon iconForFile(const QString& path) const override { return d_.iconFor(path); }
    std::optional<ProcessInfo> process(std::int32_t pid) const override { return d_.process(pid); }

  private:
    Desktop& d_;
};

class SimHotKeys final : public HotKeys {
  public:
    explicit SimHotKeys(Desktop& d) : d_(d) {}
    void setHandler(Handler handler) override { d_.setHotKeyHandler(std::move(handler)); }
    HotKeyRegistration registerHotKey(std::uint32_t id, std::uint32_t keyCode,
                                      std::uint32_t modifiers) override {
        return d_.registerHotKey(id, keyCode, modifiers);
    }
    int unregisterHotKey(HotKeyRef ref) override { return d_.unregisterHotKey(ref); }

  private:
    Desktop& d_;
};

// One handle per record: a second one on the same Tap would take over `handle`, and destroying
// either would end the tap for both.
class SimEventTap final : public EventTap {
  public:
    // The body goes through tap_ because the parameter is empty after the move. The pointer must
    // not be null.
    SimEventTap(std::shared_ptr<Desktop::Tap> tap) : tap_(std::move(tap)) { tap_->handle = this; }
    // Marks the record dead instead of removing it, so a holder that is walking its taps keeps a
    // valid record and can skip or drop it.
    ~SimEventTap() override { tap_->alive = false; }
    void setEnabled(bool enabled) override { tap_->enabled = enabled; }
    bool isEnabled() const override { return tap_->enabled; }

  private:
    std::shared_ptr<Desktop::Tap> tap_;
};

class SimInput final : public Input {
  public:
    explicit SimInput(Desktop& d) : d_(d) {}
    MonitorToken addGlobalMonitor(EventMask mask, GlobalHandler handler) override;
    MonitorToken addLocalMonitor(EventMask mask, LocalHandler handler) override;
    void removeMonitor(MonitorToken token) override;
    bool canCreateEventTaps() const override { return d_.eventTapsAvailable(); }
    bool canSwallowEvents() const override { return true; }
    bool canModifyEvents() const override { return true; }
    std::unique_ptr<EventTap> createEventTap(const EventTapOptions& options,
                                             TapCallback callback) override;
    Point mouseLocation() const override { return d_.mouseLocation(); }
    std::uint32_t pressedMouseButtons() const override { return d_.pressedButtons(); }
    std::uint64_t modifierFlags() const override { return d_.modifierFlags(); }
    void warpCursor(Point global) override { d_.warp(global); }
    // Has no effect: passing false does not detach the pointer from the mouse.
    void associateMouseAndCursor(bool) override {}
    // The event is only stored. It is not passed to the taps or monitors from here.
    void postEvent(const InputEvent& event) override { d_.postedEvents.append(event); }
    bool setPointerBarriers(const QList<PointerBarrier>& barriers) override {
        // Without barrier support, clearing still succeeds because nothing can be set, while a
        // list with one barrier returns false. The stored list is left as it was in both cases.
        if (!d_.pointerBarriersAvailable) return barriers.isEmpty();
        // Replaces the whole list, so a caller has to pass all the barriers it wants to keep.
        d_.pointerBarriers = barriers;
        return true;
    }
    bool hasBottomDock() override { return d_.bottomDock; }

  private:
    Desktop& d_;
};

class SimPasteboard final : public Pasteboard {
  public:
    explicit SimPasteboard(Desktop& d) : d_(d) {}
    std::int64_t changeCount() const override { return d_.pasteboard.changeCount; }
    PasteboardAccess access() const override { return d_.pasteboard.access; }
    QStringList types() const override;
    std::optional<QByteArray> data(const QString& type) const override;
    std::optional<QString> string(const QString& type) const override;
    QList<QUrl> fileUrls() const override { return d_.pasteboard.fileUrls; }
    std::optional<std::int32_t> ownerPid() const override { return d_.pasteboard.owner; }
    void setChangeHandler(std::function<void()> handler) override {
        // One handler at a time: a new one replaces the last, and an empty one removes it.
        d_.pasteboard.changeHandler = std::move(handler);
    }
    std::int64_t clearContents() override;
    bool setData(const QByteArray& data, const QString& type) override;
    bool setString(const QString& text, const QString& type) override;
    bool writeFileUrls(const QList<QUrl>& urls) override;
    bool setConcealedString(const QString& text) override;

  private:
    Desktop& d_;
};

// Window pictures are painted on the executor, as a real backend reads them
// off the main thread.
class SimScreenCapture final : public ScreenCapture {
  public:
    // Both references must stay valid for as long as this object is used. Pictures arrive through
    // the handler, not as a return value.
    SimScreenCapture(Desktop& d, Executor& executor) : d_(d), executor_(executor) {}
    bool preflight() const override { return d_.capturePermission; }
    bool request() override;
    void captureWindow(std::uint32_t windowNumber, QSize pixels, ImageHandler handler) override;
    void captureDisplay(std::uint32_t display, const Rect& sourceRect, QSize pixels,
                        const QList<std::uint32_t>& excludingWindows,
                        ImageHandler handler) override;

  private:
    Desktop& d_;
    Executor& executor_;
};

class SimPreferences final : public SystemPreferences {
  public:
    explicit SimPreferences(Desktop& d) : d_(d) {}
    QVariant value(const QString& domain, const QString& key) const override {
        // An unknown domain gives an empty inner map, and an unknown key then gives an invalid
        // QVariant, so a caller cannot tell the two cases apart.
        return d_.preferences.value(domain).value(key);
    }
    // Just counts the calls. value() reads the live map, so changed preferences are visible
    // without synchronizing.
    void synchronize(const QString&) override { ++d_.preferenceSyncs; }

  private:
    Desktop& d_;
};

class SimLoginItem final : public LoginItem {
  public:
    explicit SimLoginItem(Desktop& d) : d_(d) {}
    // Reads the stored status afresh, so a status set directly on the desktop shows here without a
    // call to registerItem().
    LoginItemStatus status() const override { return d_.loginItemStatus; }
    bool registerItem(QString* error) override;
    bool unregisterItem(QString* error) override;

  private:
    Desktop& d_;
};

}  // namespace ordivo::sim
