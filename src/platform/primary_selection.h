#pragma once

namespace ordivo {

// X11's primary selection: what terminals paste with Shift+Insert (and the
// middle button), beside the clipboard that other programs paste.
namespace PrimarySelection {

// Offers what this process has put on the system clipboard as the primary
// selection too; false where the window system has no primary selection
// (Wayland, the offscreen platform of the tests) or nothing is there.
bool shareClipboard();

}  // namespace PrimarySelection

}  // namespace ordivo
