/*
 * Declares the X11 side of four platform interfaces: accessibility, window server, desktops and
 * applications. The four services reach the display through one Backend, which they hold by shared
 * pointer, so they can be created and destroyed in any order. Two of them add a helper of their
 * own: accessibility keeps an AtspiElements for what lies inside windows, and applications keeps a
 * LinuxApplications to which its inline methods forward.
 */
#pragma once

// The X11 desktop services. Internal to src/platform/x11/.

#include <QHash>
#include <memory>
#include <mutex>

#include "platform/accessibility.h"
#include "platform/applications.h"
#include "platform/atspi_elements.h"
#include "platform/desktops.h"
#include "platform/qt_services.h"
#include "platform/window_server.h"

namespace ordivo::x11 {

// A forward declaration is enough here: a shared_ptr to an incomplete type can be stored, moved
// and destroyed, because its deleter is fixed when the object is created. Code that calls into the
// backend needs the full type.
class Backend;

class X11Accessibility final : public Accessibility {
  public:
    explicit X11Accessibility(std::shared_ptr<Backend> backend);
    bool isTrusted() const override;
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
    // The optional separates "no answer" from a number, so callers must test it before use. The
    // same holds for windowNumber.
    std::optional<std::int32_t> pid(const AXElement& element) const override;
    std::optional<std::uint32_t> windowNumber(const AXElement& element) const override;
    QString innerElementsNote(std::int32_t pid) const override;
    void readAhead(const AXElementList& windows) override;
    int setMessagingTimeout(const AXElement& element, double seconds) override;
    // The observer comes back in a shared_ptr, so the caller shares its ownership.
    AXResult<std::shared_ptr<AXObserver>> createObserver(std::int32_t pid,
                                                         AXObserver::Callback callback) override;

  private:
    AXElementList windowsOf(std::int32_t pid) const;
    // These four return the same type as copyAttribute, so a result or an error can be passed on
    // as it stands. The application is named by its pid, while the other three take the element
    // itself.
    AXResult<AXValue> innerAttribute(const AXElement& element, const QString& attribute) const;
    AXResult<AXValue> applicationAttribute(std::int32_t pid, const QString& attribute) const;
    AXResult<AXValue> windowAttribute(const AXElement& element, const QString& attribute) const;
    AXResult<AXValue> partAttribute(const AXElement& element, const QString& attribute) const;

    std::shared_ptr<Backend> b_;
    // The elements inside windows, from the accessibility bus.
    std::unique_ptr<AtspiElements> inner_ = std::make_unique<AtspiElements>();
    // Why the last hit test of each process gave its window.
    mutable std::mutex notesMutex_;
    // Keyed by pid, so storing a new note for a process replaces its old one. The map and its
    // mutex are mutable because elementAtPosition and innerElementsNote are const. QHash does no
    // locking of its own: hold notesMutex_ for reads as well as writes.
    mutable QHash<std::int32_t, QString> notes_;
};

class X11WindowServer final : public WindowServer {
  public:
    explicit X11WindowServer(std::shared_ptr<Backend> backend) : b_(std::move(backend)) {}
    bool available() const override;
    QList<WindowInfo> windowList(bool onScreenOnly) const override;
    QString managerName() const override;

  private:
    std::shared_ptr<Backend> b_;
};

class X11Desktops final : public Desktops {
  public:
    explicit X11Desktops(std::shared_ptr<Backend> backend) : b_(std::move(backend)) {}
    bool has(Function function) const override;
    // A fixed number that callers can hand back as the `connection` argument of the two copy
    // methods. It does not identify an X connection.
    std::int32_t mainConnectionID() const override { return 1; }
    QVariant copyManagedDisplaySpaces(std::int32_t connection) const override;
    QVariant copySpacesForWindows(std::int32_t connection, int selectorMask,
                                  const QList<std::uint32_t>& windows) const override;
    std::optional<QString> mainDisplayUUID() const override;

  private:
    std::shared_ptr<Backend> b_;
};

// Running applications from the window list; launching, URLs and icons as
// on any Linux session.
class X11Applications final : public Applications {
  public:
    // Members are initialised in the order they are declared, so b_ is set before linux_ is built
    // from the loop.
    X11Applications(std::shared_ptr<Backend> backend, MainLoop& loop)
        : b_(std::move(backend)), linux_(loop) {}
    QList<RunningApplication> running() const override;
    std::optional<RunningApplication> byPid(std::int32_t pid) const override;
    std::optional<RunningApplication> frontmost() const override;
    RunningApplication currentProcess() const override { return linux_.currentProcess(); }
    // Ending a process takes only its pid, so this goes to linux_. The methods that activate, hide
    // and unhide have definitions of their own in this class.
    bool terminate(std::int32_t pid) override { return linux_.terminate(pid); }
    bool activate(std::int32_t pid) override;
    bool hide(std::int32_t pid) override;
    bool unhide(std::int32_t pid) override;
    std::optional<QString> applicationLocation(const QString& bundleIdentifier) const override {
        return linux_.applicationLocation(bundleIdentifier);
    }
    void openApplication(const QString& location, bool activates,
                         OpenCompletion completion) override {
        // The completion is moved on rather than copied, so it must not be used here after this
        // call.
        linux_.openApplication(location, activates, std::move(completion));
    }
    bool openUrl(const QUrl& url) override { return linux_.openUrl(url); }
    bool revealFile(const QString& path) override { return linux_.revealFile(path); }
    QIcon iconForFile(const QString& path) const override { return linux_.iconForFile(path); }

  private:
    std::shared_ptr<Backend> b_;
    // Held by value and declared after b_, so it is destroyed first, while the backend pointer is
    // still held.
    LinuxApplications linux_;
};

}  // namespace ordivo::x11
