#pragma once

#include <QObject>
#include <memory>

#include "platform/applications.h"
#include "platform/displays.h"
#include "platform/input.h"
#include "platform/login_item.h"
#include "platform/main_loop.h"
#include "platform/pasteboard.h"

namespace ordivo {

// The desktop services a Linux session gets from Qt and XDG today. Each
// needs a QGuiApplication where it touches screens, the cursor or the
// clipboard, and degrades to empty answers without one.

// Monitors through QScreen, primary first, flipped into y-up screen
// coordinates.
class QtDisplays final : public Displays {
  public:
    QList<DisplayInfo> screens() const override;
    std::optional<std::uint32_t> mainDisplay() const override;
    std::optional<QString> uuid(std::uint32_t display) const override;
    Rect displayBounds(std::uint32_t display) const override;
};

// The clipboard through QClipboard. The change count follows dataChanged.
// `owner` names the process of the current copy where the window system
// tells it (may be empty).
class ClipboardPasteboard final : public Pasteboard {
  public:
    using OwnerLookup = std::function<std::optional<std::int32_t>()>;
    explicit ClipboardPasteboard(OwnerLookup owner = {});
    ~ClipboardPasteboard() override;
    std::int64_t changeCount() const override;
    PasteboardAccess access() const override { return PasteboardAccess::AlwaysAllow; }
    QStringList types() const override;
    std::optional<QByteArray> data(const QString& type) const override;
    std::optional<QString> string(const QString& type) const override;
    QList<QUrl> fileUrls() const override;
    std::optional<std::int32_t> ownerPid() const override;
    void setChangeHandler(std::function<void()> handler) override;
    std::int64_t clearContents() override;
    bool setData(const QByteArray& data, const QString& type) override;
    bool setString(const QString& text, const QString& type) override;
    bool writeFileUrls(const QList<QUrl>& urls) override;
    bool setConcealedString(const QString& text) override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// This process, desktop entries as installed applications, URLs through
// QDesktopServices. Other processes are not listed without a window-system
// backend.
class LinuxApplications final : public Applications {
  public:
    explicit LinuxApplications(MainLoop& loop) : loop_(loop) {}
    QList<RunningApplication> running() const override;
    std::optional<RunningApplication> byPid(std::int32_t pid) const override;
    std::optional<RunningApplication> frontmost() const override;
    RunningApplication currentProcess() const override;
    bool terminate(std::int32_t pid) override;
    bool activate(std::int32_t pid) override;
    bool hide(std::int32_t pid) override;
    bool unhide(std::int32_t pid) override;
    std::optional<QString> applicationLocation(const QString& bundleIdentifier) const override;
    void openApplication(const QString& location, bool activates,
                         OpenCompletion completion) override;
    bool openUrl(const QUrl& url) override;
    QIcon iconForFile(const QString& path) const override;

  private:
    MainLoop& loop_;
};

// The modifier flags (ModifierFlag) of Qt's keyboard modifiers.
std::uint64_t modifierFlagsOf(Qt::KeyboardModifiers modifiers);

// Pointer and keyboard state through QCursor and QGuiApplication. Global
// monitors never fire and taps cannot be made without an X11 backend.
class QtInput final : public Input {
  public:
    MonitorToken addGlobalMonitor(EventMask mask, GlobalHandler handler) override;
    MonitorToken addLocalMonitor(EventMask mask, LocalHandler handler) override;
    void removeMonitor(MonitorToken token) override;
    bool canCreateEventTaps() const override { return false; }
    bool canSwallowEvents() const override { return false; }
    bool canModifyEvents() const override { return false; }
    std::unique_ptr<EventTap> createEventTap(const EventTapOptions&, TapCallback) override {
        return nullptr;
    }
    Point mouseLocation() const override;
    std::uint32_t pressedMouseButtons() const override;
    std::uint64_t modifierFlags() const override;
    void warpCursor(Point global) override;
    void associateMouseAndCursor(bool) override {}
    void postEvent(const InputEvent&) override {}

  private:
    MonitorToken next_ = 1;
};

// The login item as the XDG autostart entry "ordivo.desktop" in
// `autostartFolder`, starting `program`.
class AutostartLoginItem final : public LoginItem {
  public:
    AutostartLoginItem(QString autostartFolder, QString program);
    LoginItemStatus status() const override;
    bool registerItem(QString* error) override;
    bool unregisterItem(QString* error) override;
    QString entryPath() const;

  private:
    QString folder_;
    QString program_;
};

}  // namespace ordivo
