#pragma once

// Pictures of windows and of parts of the screen read from the X server.
// Internal to src/platform/x11/ (its tests and benchmarks use it too).

#include <xcb/xcb.h>

#include <QImage>
#include <QList>
#include <QRect>
#include <memory>
#include <mutex>

#include "platform/displays.h"
#include "platform/executor.h"
#include "platform/main_loop.h"
#include "platform/screen_capture.h"
#include "platform/x11/x11_connection.h"

namespace ordivo::x11 {

class Backend;

// Reads pictures on a connection of its own, from any thread (one read at a
// time). Asks the server, once, to keep every top-level window in an
// off-screen pixmap of its own (automatic redirection: the server still
// paints the screen itself), so a covered window's picture is whole; large
// reads go through a shared-memory segment instead of the socket.
class Grabber {
  public:
    // None when the display cannot be opened.
    static std::shared_ptr<Grabber> open();
    ~Grabber();
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    bool hasComposite() const { return composite_; }
    bool hasSharedMemory() const;
    // Off: every read goes through the socket (for comparing the two).
    void useSharedMemory(bool on);

    // The whole top-level window (the manager's frame around the client)
    // of a client window, covered parts included; null when the window is
    // not on screen (minimised, on another desktop), unknown, or covered
    // while the server cannot keep windows off screen.
    QImage window(xcb_window_t client);
    // A rectangle of the root in its own pixels, drawn without the
    // top-level windows of the listed clients; null when nothing of it is
    // on screen, or when listed windows show in it and the server cannot
    // keep windows off screen.
    QImage area(const QRect& rootRect, const QList<xcb_window_t>& excludedClients);

    // The bytes of the shared-memory segment kept for the next large read;
    // 0 when none is.
    std::size_t sharedBytes() const;
    // Gives the segment back; the next large read makes one again.
    void releaseShared();

  private:
    struct TopLevel {
        xcb_window_t window = 0;
        QRect rect;  // root coordinates, border included
        std::uint8_t depth = 0;
        bool shown = false;  // viewable and drawable
    };
    struct Segment;

    Grabber() = default;
    void redirect();
    void prepareSharedMemory();
    // Root's children, bottom first.
    QList<TopLevel> topLevels() const;
    QImage compose(const QRect& rootRect, const QList<TopLevel>& levels);
    void paintBackground(QImage& canvas, const QRect& rootRect);
    // A rectangle of a drawable of `depth` in its own coordinates.
    QImage read(xcb_drawable_t drawable, const QRect& rect, std::uint8_t depth);
    QImage readShared(xcb_drawable_t drawable, const QRect& rect, std::uint8_t depth);
    QImage readPlain(xcb_drawable_t drawable, const QRect& rect, std::uint8_t depth);
    QImage fromZPixmap(const std::uint8_t* data, std::size_t length, QSize size,
                       std::uint8_t depth) const;
    // The off-screen pixmap of a top-level; 0 when the server has none.
    xcb_pixmap_t nameWindowPixmap(xcb_window_t window);
    bool readable(std::uint8_t depth) const;
    void dropQueuedErrors();

    mutable std::mutex mutex_;
    std::unique_ptr<Connection> conn_;
    std::uint8_t rootDepth_ = 24;
    bool swapBytes_ = false;
    QList<std::uint8_t> depths32_;  // depths stored in 32 bits a pixel
    xcb_atom_t rootPixmapAtom_ = XCB_ATOM_NONE;
    bool composite_ = false;
    bool shm_ = false;
    bool shmWanted_ = true;
    std::unique_ptr<Segment> segment_;
};

// ScreenCapture over a Grabber: reads run on the executor, handlers on the
// main loop.
class X11ScreenCapture final : public ScreenCapture {
  public:
    X11ScreenCapture(std::shared_ptr<Grabber> grabber, std::shared_ptr<Backend> backend,
                     MainLoop& loop, Executor& executor, const Displays& displays);
    bool preflight() const override { return true; }
    bool request() override { return true; }
    void captureWindow(std::uint32_t windowNumber, QSize pixels, ImageHandler handler) override;
    void captureDisplay(std::uint32_t display, const Rect& sourceRect, QSize pixels,
                        const QList<std::uint32_t>& excludingWindows,
                        ImageHandler handler) override;

  private:
    void deliver(std::function<QImage()> work, QSize pixels, ImageHandler handler);

    // The reads under way and the wait, once they are all done, after which
    // the grabber's segment goes: a strip slide or a picture watch reads
    // many pictures in a row, and between them nothing holds the segment,
    // which is as large as the largest picture read (a whole screen).
    struct Reads {
        int pending = 0;
        TimerHandle release;
    };
    std::shared_ptr<Reads> reads_ = std::make_shared<Reads>();
    std::shared_ptr<Grabber> grabber_;
    std::shared_ptr<Backend> backend_;
    MainLoop& loop_;
    Executor& executor_;
    const Displays& displays_;
};

}  // namespace ordivo::x11
