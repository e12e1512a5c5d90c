// Placeholder bodies until the capture tools land on this branch; the branch
// that builds them deletes this file.
#include "captures/capture_actions.h"

namespace ordivo {

std::optional<QString> CaptureTools::framed(const QString&) {
    return std::nullopt;
}
void CaptureTools::copy(const QString&) {}
void CaptureMarkup::edit(const QString&) {}
void PinnedCapture::show(const QString&) {}

}  // namespace ordivo
