#include "platform/folder_watch.h"

#include <QFile>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/platform.h"

namespace ordivo {

namespace {

// Entries coming and going (a save through a temporary file ends in a
// rename), a file written in place, and the folder itself going away.
constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;

// One inotify instance per watched folder: each watch reads only its own
// events, and closing the descriptor ends everything it held.
class InotifyWatcher final : public FolderWatcher {
  public:
    InotifyWatcher(int fd, std::function<void()> onChange)
        : fd_(fd),
          notifier_(fd, QSocketNotifier::Read),
          shared_(std::make_shared<Shared>(Shared{std::move(onChange), false})) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { drain(); });
    }
    ~InotifyWatcher() override {
        notifier_.setEnabled(false);
        ::close(fd_);
    }

  private:
    // What a posted notice needs, kept alive by it after the watch is gone
    // only long enough to see that it is gone.
    struct Shared {
        std::function<void()> onChange;
        bool posted;
    };

    // Reads every event waiting now and notifies once for all of them, on
    // the next turn, however many arrive before that turn runs.
    void drain() {
        bool any = false;
        bool folderGone = false;
        alignas(inotify_event) std::array<char, 4096> buffer;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                any = true;
                if (event->mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED)) folderGone = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        // The watch follows the folder's inode, wherever it went; a folder
        // moved away or deleted is not the path asked for any more.
        if (folderGone) notifier_.setEnabled(false);
        if (!any || shared_->posted) return;
        shared_->posted = true;
        std::weak_ptr<Shared> weak = shared_;
        Platform::current().loop().post([weak] {
            const std::shared_ptr<Shared> shared = weak.lock();
            if (!shared) return;
            shared->posted = false;
            // A copy: the callback may drop the watcher that holds it.
            const std::function<void()> onChange = shared->onChange;
            if (onChange) onChange();
        });
    }

    int fd_;
    QSocketNotifier notifier_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace

std::unique_ptr<FolderWatcher> watchFolder(const QString& path, std::function<void()> onChange) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return nullptr;
    if (::inotify_add_watch(fd, QFile::encodeName(path).constData(), kEvents) < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<InotifyWatcher>(fd, std::move(onChange));
}

}  // namespace ordivo
