/*
 * Reads windows of other applications through the platform's accessibility service and writes
 * their frames back. Reads go through the header's `attribute` template, which turns a failed call
 * or a value of another type into an empty optional, so each function decides what absence means.
 * `setFrame` does the writing, in a fixed order, and looks at none of the results.
 */
#include "app/ax.h"

namespace ordivo::AX {

namespace {
const QString enhancedUserInterface = QStringLiteral("AXEnhancedUserInterface");
}

bool isStandardWindow(const AXElement& element) {
    const std::optional<QString> subrole = attribute<QString>(element, QStringLiteral("AXSubrole"));
    // An empty optional differs from every string, so a window whose subrole cannot be read is
    // turned away here.
    if (subrole != QLatin1String("AXStandardWindow")) return false;
    return attribute<bool>(element, QStringLiteral("AXMinimized")) != true;
}

AXElementList windows(std::int32_t pid) {
    const AXElement app = Platform::current().ax().application(pid);
    const AXElementList all =
        attribute<AXElementList>(app, QStringLiteral("AXWindows")).value_or(AXElementList());
    AXElementList out;
    for (const AXElement& w : all) {
        if (isStandardWindow(w)) out.append(w);
    }
    return out;
}

std::optional<Rect> frame(const AXElement& element) {
    const std::optional<Point> position = attribute<Point>(element, QStringLiteral("AXPosition"));
    const std::optional<Size> size = attribute<Size>(element, QStringLiteral("AXSize"));
    if (!position || !size) return std::nullopt;
    return Rect(*position, *size);
}

void setFrame(const AXElement& element, const Rect& frame, std::int32_t pid) {
    Accessibility& ax = Platform::current().ax();
    const AXElement app = ax.application(pid);
    // Assistive-technology mode makes applications animate and resist frame
    // changes, so it is off while the frame is set.
    const bool enhanced = attribute<bool>(app, enhancedUserInterface) == true;
    // Written only when it read as true: an application that has it off, or has no such attribute,
    // is left alone.
    if (enhanced) ax.setAttribute(app, enhancedUserInterface, false);
    const QString position = QStringLiteral("AXPosition");
    ax.setAttribute(element, position, frame.origin);
    ax.setAttribute(element, QStringLiteral("AXSize"), frame.size);
    // Again: a window that had to grow first may have been pushed back by
    // the screen edge when its size changed.
    ax.setAttribute(element, position, frame.origin);
    // Nothing returns between switching the mode off and this line, so it comes back even when a
    // frame write failed.
    if (enhanced) ax.setAttribute(app, enhancedUserInterface, true);
}

std::optional<FocusedWindow> focusedWindow() {
    Accessibility& ax = Platform::current().ax();
    const std::optional<AXElement> app =
        attribute<AXElement>(ax.systemWide(), QStringLiteral("AXFocusedApplication"));
    if (!app) return std::nullopt;
    const std::optional<AXElement> window =
        attribute<AXElement>(*app, QStringLiteral("AXFocusedWindow"));
    if (!window) return std::nullopt;
    const std::optional<std::int32_t> pid = ax.pid(*window);
    if (!pid) return std::nullopt;
    return FocusedWindow{*window, *pid};
}

}  // namespace ordivo::AX
