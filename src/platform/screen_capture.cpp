/*
 * Answers each picture request with a null image, handed to the main loop instead of calling the
 * handler inside the request.
 */
#include "platform/screen_capture.h"

namespace ordivo {

void UnavailableScreenCapture::captureWindow(std::uint32_t, QSize, ImageHandler handler) {
    loop_.post([handler] { handler(QImage()); });
}

void UnavailableScreenCapture::captureDisplay(std::uint32_t, const Rect&, QSize,
                                              const QList<std::uint32_t>&, ImageHandler handler) {
    loop_.post([handler] { handler(QImage()); });
}

}  // namespace ordivo
