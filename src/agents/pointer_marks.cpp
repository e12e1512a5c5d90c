// What the pointer makes of one element: its description as text pairs and
// the marks drawn on its window's capture.
#include <QLocale>
#include <QPainter>

#include "agents/point_flash.h"
#include "agents/pointer_controller.h"
#include "app/ax.h"

namespace ordivo {

namespace {

constexpr qsizetype kLongest = 2000;
// Counts names found, not levels climbed: unnamed ancestors use up steps but leave room for names.
constexpr int kInsideNames = 6;
// Ancestors visited at most: a broken tree may loop or run deep without a
// name, and the walk runs on the main thread.
constexpr int kInsideSteps = 64;
constexpr qsizetype kLongestName = 80;
// An element at least this share of its window gets no frame on the capture.
constexpr double kLargeShare = 0.8;

std::optional<QString> text(const AXElement& element, const char* name) {
    return AX::attribute<QString>(element, QString::fromLatin1(name));
}

// Trimmed, nothing when empty, cut after 2000 characters.
std::optional<QString> cleaned(const std::optional<QString>& value) {
    if (!value) return std::nullopt;
    QString out = value->trimmed();
    if (out.isEmpty()) return std::nullopt;
    // The mark is added after the cut, so a shortened text is one longer than the limit.
    if (out.size() > kLongest) out = out.left(kLongest) + QStringLiteral("…");
    return out;
}

// The names of the elements around `element`, nearest first, up to its window.
QString inside(const AXElement& element) {
    QStringList names;
    // Starts at the parent, because the element's own title already has its own line in the
    // description.
    std::optional<AXElement> current =
        AX::attribute<AXElement>(element, QStringLiteral("AXParent"));
    for (int step = 0; current && names.size() < kInsideNames && step < kInsideSteps; ++step) {
        const std::optional<QString> role = text(*current, "AXRole");
        // The walk ends below the window, whose title the record carries separately. An ancestor
        // without a readable role does not stop it.
        if (role == QStringLiteral("AXWindow") || role == QStringLiteral("AXApplication")) break;
        QString name = text(*current, "AXTitle").value_or(QString());
        if (name.isEmpty()) name = text(*current, "AXDescription").value_or(QString());
        if (!name.isEmpty()) names.append(name.left(kLongestName));
        current = AX::attribute<AXElement>(*current, QStringLiteral("AXParent"));
    }
    // A button in a group "Format" inside a toolbar "Main" gives "Format ‹ Main".
    return names.join(QStringLiteral(" ‹ "));
}

}  // namespace

std::optional<QString> PointerController::string(const std::optional<AXValue>& value) {
    if (!value) return std::nullopt;
    if (const auto* s = std::get_if<QString>(&*value)) return *s;
    if (const auto* d = std::get_if<double>(&*value)) {
        // The shortest digits that read back as the same number: 0.1 stays "0.1" and 3.0 becomes
        // "3".
        return QString::number(*d, 'g', QLocale::FloatingPointShortest);
    }
    // The service's Booleans are numbers too: 0 and 1.
    if (const auto* b = std::get_if<bool>(&*value)) return QString::number(*b ? 1 : 0);
    if (const auto* url = std::get_if<QUrl>(&*value)) return url->toString(QUrl::FullyEncoded);
    return std::nullopt;
}

QList<QPair<QString, QString>> PointerController::describe(const AXElement& element) {
    QList<QPair<QString, QString>> out;
    const auto add = [&out](const QString& label, const std::optional<QString>& value) {
        // Every pair passes through here, so a missing or blank attribute leaves no line with a
        // label alone.
        if (const std::optional<QString> v = cleaned(value)) out.append({label, *v});
    };
    // The readable role is preferred; the technical one is used only when the first is absent.
    std::optional<QString> role = text(element, "AXRoleDescription");
    if (!role) role = text(element, "AXRole");
    add(QStringLiteral("Role"), role);
    add(QStringLiteral("Title"), text(element, "AXTitle"));
    add(QStringLiteral("Description"), text(element, "AXDescription"));
    // This attribute may hold text, a number, a Boolean or a URL, so it is fetched untyped and
    // converted by string.
    add(QStringLiteral("Value"),
        string(AX::attribute<AXValue>(element, QStringLiteral("AXValue"))));
    add(QStringLiteral("Selected text"), text(element, "AXSelectedText"));
    add(QStringLiteral("Help"), text(element, "AXHelp"));
    if (const auto url = AX::attribute<QUrl>(element, QStringLiteral("AXURL"))) {
        // A local file is given as a plain path, anything else as an encoded address.
        if (url->isLocalFile()) {
            add(QStringLiteral("File"), url->toLocalFile());
        } else {
            add(QStringLiteral("Link"), url->toString(QUrl::FullyEncoded));
        }
    }
    add(QStringLiteral("Inside"), inside(element));
    return out;
}

QImage PointerController::marked(const QImage& capture, const Rect& window, const Rect& element,
                                 Point click) {
    // The width is a divisor below, so a window without one returns the capture as it came.
    if (window.size.width <= 0 || capture.isNull()) return capture;
    QImage out(capture.size(), QImage::Format_ARGB32_Premultiplied);
    // An image that could not be allocated is null and cannot be painted on.
    if (out.isNull()) return capture;
    // A new QImage starts with undefined pixels, which would show through transparent parts of the
    // capture.
    out.fill(Qt::transparent);
    // Pixels per window unit. A capture 2000 wide of a window 1000 wide gives 2, so a click 100,50
    // inside the window lands on pixel 200,100 and the dot gets a radius of 14.
    const double s = capture.width() / window.size.width;
    QPainter painter(&out);
    painter.drawImage(0, 0, capture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor orange = PointFlash::takenColor();
    const double elementArea = element.size.width * element.size.height;
    const double windowArea = window.size.width * window.size.height;
    // For a window of 1000 by 800 the limit is 640000: an element of 900 by 750 covers 675000 and
    // gets only the dot.
    if (elementArea < kLargeShare * windowArea) {
        painter.setPen(QPen(orange, 3 * s));
        painter.setBrush(Qt::NoBrush);
        const QRectF box(s * (element.minX() - window.minX()), s * (element.minY() - window.minY()),
                         s * element.size.width, s * element.size.height);
        painter.drawRect(box.adjusted(-3 * s, -3 * s, 3 * s, 3 * s));
    }
    // Drops the outline pen, so the dot keeps its exact radius whether or not a frame was drawn.
    painter.setPen(Qt::NoPen);
    painter.setBrush(orange);
    const QPointF centre(s * (click.x - window.minX()), s * (click.y - window.minY()));
    painter.drawEllipse(centre, 7 * s, 7 * s);
    // Painting must be finished before the image is handed out.
    painter.end();
    return out;
}

}  // namespace ordivo
