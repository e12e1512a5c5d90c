#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <cstdint>
#include <functional>

#include "platform/geometry.h"
#include "platform/main_loop.h"

namespace ordivo {

// Pictures of windows and displays, and the permission to take them.
//
// X11 mapping (src/platform/x11/x11_capture.h): the permission is always
// granted. Window numbers are client window ids; the picture is the whole
// top-level window (the window manager's frame with the client), read from
// the off-screen pixmap the Composite extension keeps for it, so covered
// parts are there too. A display's picture is read from the root window;
// without listed windows it is composed from the top-levels' pixmaps over
// the wallpaper, nothing being unmapped. Windows not on screen (minimised,
// on another desktop) have no picture; without Composite neither have
// covered windows, nor display parts that listed windows cover. Reads run
// off the main thread.
class ScreenCapture {
  public:
    // A null image when the picture could not be taken.
    using ImageHandler = std::function<void(const QImage& image)>;

    virtual ~ScreenCapture() = default;

    // Never prompts.
    virtual bool preflight() const = 0;
    // Asks the user where the system can; returns whether it is granted now.
    virtual bool request() = 0;

    // One window alone, without cursor or shadow, at `pixels`; the handler
    // runs on the main loop.
    virtual void captureWindow(std::uint32_t windowNumber, QSize pixels, ImageHandler handler) = 0;
    // Part of one display, `sourceRect` in the display's own points (origin
    // at its top-left corner), without the listed windows.
    virtual void captureDisplay(std::uint32_t display, const Rect& sourceRect, QSize pixels,
                                const QList<std::uint32_t>& excludingWindows,
                                ImageHandler handler) = 0;
};

// No capture backend: no permission, every picture fails.
class UnavailableScreenCapture final : public ScreenCapture {
  public:
    explicit UnavailableScreenCapture(MainLoop& loop) : loop_(loop) {}
    bool preflight() const override { return false; }
    bool request() override { return false; }
    void captureWindow(std::uint32_t, QSize, ImageHandler handler) override;
    void captureDisplay(std::uint32_t, const Rect&, QSize, const QList<std::uint32_t>&,
                        ImageHandler handler) override;

  private:
    MainLoop& loop_;
};

}  // namespace ordivo
