#include "style/symbols.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QtDebug>
#include <algorithm>

namespace ordivo::Symbols {

namespace {

constexpr Face kDesign = Face::designIcons;
constexpr Face kMaterial = Face::material;
constexpr Drawn kOutline = Drawn::outline;

// Symbol names → glyphs of the icon fonts. Sorted by name. A symbol and its
// ".fill" form never share a picture: the filled glyph's outline stands in
// for the outline form no font has.
const std::vector<Glyph> kTable = {
    {"airplane", "flight", 0xe539},
    {"app", "crop_square", 0xe3c6},
    {"app.dashed", "select_all", 0xe162},
    {"apple.terminal.fill", "terminal", 0xeb8e},
    {"arrow.clockwise", "refresh", 0xe5d5},
    {"arrow.down.circle", "arrow_circle_down", 0xf181},
    {"arrow.down.doc", "file_download", 0xe2c4},
    {"arrow.left.and.right", "height", 0xea16, 90},
    {"arrow.left.and.right.righttriangle.left.righttriangle.right", "flip", 0xe3e8},
    {"arrow.triangle.2.circlepath", "autorenew", 0xe863},
    {"arrow.up", "arrow_upward", 0xe5d8},
    {"arrow.up.and.down", "height", 0xea16},
    {"arrow.up.and.down.righttriangle.up.righttriangle.down", "flip", 0xe3e8, 90},
    {"arrow.up.circle", "arrow_circle_up", 0xf182},
    {"arrow.uturn.backward", "undo", 0xe166},
    {"bolt.fill", "bolt", 0xea0b},
    {"calendar.badge.plus", "edit_calendar", 0xe742},
    {"camera.on.rectangle", "photo_camera", 0xe412},
    {"camera.viewfinder", "filter_center_focus", 0xe3dc},
    {"checklist", "checklist", 0xe6b1},
    {"checkmark", "check", 0xe5ca},
    {"checkmark.circle", "check_circle_outline", 0xe92d},
    {"checkmark.circle.fill", "check_circle", 0xe86c},
    {"checkmark.seal", "verified", 0xef76, 0, kMaterial, kOutline},
    {"checkmark.seal.fill", "verified", 0xef76},
    {"chevron.left", "chevron_left", 0xe5cb},
    {"chevron.right", "chevron_right", 0xe5cc},
    {"circle", "radio_button_unchecked", 0xe836},
    {"display", "monitor", 0xef5b},
    {"doc.on.doc", "content_copy", 0xe14d},
    {"doc.richtext", "file-document", 0xf219, 0, kDesign},
    {"ellipsis", "more_horiz", 0xe5d3},
    {"exclamationmark.circle.fill", "error", 0xe000},
    {"exclamationmark.triangle", "warning_amber", 0xf083},
    {"exclamationmark.triangle.fill", "warning", 0xe002},
    {"figure.walk", "directions_walk", 0xe536},
    {"film", "movie", 0xe02c},
    {"folder", "folder_open", 0xe2c8},
    {"folder.fill", "folder", 0xe2c7},
    {"hand.raised.fill", "back_hand", 0xe764},
    {"hourglass", "hourglass_empty", 0xe88b},
    {"icloud.fill", "cloud", 0xe2bd},
    {"internaldrive", "storage", 0xe1db},
    {"keyboard", "keyboard", 0xe312, 0, kMaterial, kOutline},
    {"keyboard.fill", "keyboard", 0xe312},
    {"link", "link", 0xe157},
    {"list.clipboard", "content_paste", 0xe14f},
    {"list.clipboard.fill", "assignment", 0xe85d},
    {"lock.fill", "lock", 0xe897},
    {"macwindow", "web_asset", 0xe069},
    {"macwindow.on.rectangle", "filter_none", 0xe3e0},
    {"magnifyingglass", "search", 0xe8b6},
    {"map", "map", 0xe55b},
    {"mic.fill", "mic", 0xe029},
    {"minus", "remove", 0xe15b},
    {"note.text", "sticky_note_2", 0xf1fc},
    {"pawprint.fill", "pets", 0xe91d},
    {"pencil.tip.crop.circle", "draw", 0xe746},
    {"person.crop.square", "account_box", 0xe851},
    {"phone", "call", 0xe0b0},
    {"photo", "image", 0xe3f4},
    {"photo.on.rectangle", "photo_library", 0xe413},
    {"photo.on.rectangle.angled", "burst_mode", 0xe43c},
    {"pin", "push_pin", 0xf10d, 0, kMaterial, kOutline},
    {"pin.fill", "push_pin", 0xf10d},
    {"play.fill", "play_arrow", 0xe037},
    {"plus", "add", 0xe145},
    {"plus.circle.fill", "add_circle", 0xe147},
    {"plus.rectangle.on.rectangle", "library_add", 0xe02e},
    {"rectangle.3.group", "dashboard", 0xe871},
    {"rectangle.compress.vertical", "compress", 0xe94d},
    {"rectangle.dashed.badge.record", "screenshot_monitor", 0xec08},
    {"rectangle.split.1x2", "splitscreen", 0xf06d},
    {"rectangle.split.2x1", "splitscreen", 0xf06d, 90},
    {"rectangle.split.3x1", "view_week", 0xe8f3},
    {"rectangle.stack", "layers", 0xe53b},
    {"return", "keyboard_return", 0xe31b},
    {"safari", "explore", 0xe87a},
    {"sparkle", "flare", 0xe3e4},
    {"sparkle.magnifyingglass", "manage_search", 0xf02f},
    {"sparkles", "auto_awesome", 0xe65f},
    {"speaker.fill", "volume_mute", 0xe04e},
    {"speaker.slash", "volume_off", 0xe04f},
    {"speaker.wave.3.fill", "volume_up", 0xe050},
    {"square.and.pencil", "edit_note", 0xe745},
    {"square.grid.3x2", "calendar_view_month", 0xefe7},
    {"square.grid.3x2.fill", "view_module", 0xe8f0},
    {"square.split.2x2", "grid_view", 0xe9b0},
    {"star", "star_border", 0xe83a},
    {"star.fill", "star", 0xe838},
    {"stop.fill", "stop", 0xe047},
    {"text.alignleft", "format_align_left", 0xe236},
    {"text.bubble", "chat", 0xe0b7},
    {"text.viewfinder", "document_scanner", 0xe5fa},
    {"timer", "timer", 0xe425},
    {"trash", "delete", 0xe872},
    {"tray.and.arrow.down", "move_to_inbox", 0xe168},
    {"waveform", "graphic_eq", 0xe1b8},
    {"xmark", "close", 0xe5cd},
    {"xmark.circle", "highlight_off", 0xe888},
    {"xmark.circle.fill", "cancel", 0xe5c9},
};

const Glyph kFallback = {"", "help_outline", 0xe8fd};

// Material glyphs fill about 20 of the 24 units of their square; at 1.25 times
// the point size they stand as tall as capitals and descenders of that text.
constexpr qreal kGlyphScale = 1.25;

QString loadFont(const QString& path) {
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty()) {
        qWarning("Symbols: icon font %s not loaded; its symbols draw as placeholders",
                 qUtf8Printable(path));
        return QString();
    }
    return families.front();
}

QString loadedFamily(Face face) {
    static const QString material = loadFont(fontPath(Face::material));
    static const QString design = loadFont(fontPath(Face::designIcons));
    return face == Face::material ? material : design;
}

// Shapes are made once per glyph at this pixel size and scaled to each use;
// without hinting a glyph scales exactly.
constexpr qreal kReferencePixels = 240;

// The outline form of a filled shape: a band along its outer edges as thick
// as the strokes of the fonts' outline glyphs (2 of their 24 units), with the
// marks cut out of it (the tick of a seal, the keys of a keyboard) filled, as
// outline glyphs draw them.
QPainterPath outlineOf(const QPainterPath& filled) {
    const QList<QPolygonF> contours = filled.toSubpathPolygons();
    QPainterPath outer, marks;
    outer.setFillRule(Qt::WindingFill);
    marks.setFillRule(Qt::WindingFill);
    for (int i = 0; i < contours.size(); ++i) {
        bool inside = false;
        for (int j = 0; j < contours.size() && !inside; ++j) {
            inside = j != i && contours[j].boundingRect().contains(contours[i].boundingRect()) &&
                     contours[j].containsPoint(contours[i].front(), Qt::OddEvenFill);
        }
        (inside ? marks : outer).addPolygon(contours[i]);
    }
    QPainterPathStroker stroker;
    stroker.setWidth(2 * kReferencePixels * 2 / 24);
    stroker.setJoinStyle(Qt::MiterJoin);
    return outer.intersected(stroker.createStroke(outer)).united(marks);
}

// The glyph's shape at the reference size, centred on the origin as text of
// it would be centred in its square, and turned.
QPainterPath makeShape(const Glyph& g) {
    QFont f(loadedFamily(g.face));
    f.setPixelSize(int(kReferencePixels));
    f.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(f);
    const QString text(QChar(g.codepoint));
    QPainterPath shape;
    shape.addText(-metrics.horizontalAdvance(text) / 2, (metrics.ascent() - metrics.descent()) / 2,
                  f, text);
    shape.setFillRule(Qt::WindingFill);
    shape = QTransform().rotate(g.rotation).map(shape);
    return g.drawn == Drawn::outline ? outlineOf(shape) : shape;
}

const QPainterPath& shapeOf(const Glyph& g) {
    // Painting happens on the main thread; images may be made elsewhere.
    static QMutex mutex;
    static QHash<QByteArray, QPainterPath> shapes;
    const QMutexLocker lock(&mutex);
    const QByteArray key(g.name);
    auto it = shapes.find(key);
    if (it == shapes.end()) it = shapes.insert(key, makeShape(g));
    return *it;
}

int pixelSize(qreal points) {
    return std::max(1, int(std::lround(points * kGlyphScale)));
}

QRectF squareIn(const QRectF& box, qreal points) {
    const qreal s = side(points);
    return QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
}

void paintPlaceholder(QPainter& painter, const QRectF& square, const QColor& color) {
    const QRectF box = square.adjusted(square.width() * 0.18, square.height() * 0.18,
                                       -square.width() * 0.18, -square.height() * 0.18);
    QPen pen(color, std::max(1.0, square.width() / 14), Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, box.width() * 0.2, box.width() * 0.2);
}

}  // namespace

const std::vector<Glyph>& table() {
    return kTable;
}

std::optional<Glyph> glyph(const QString& name) {
    const QByteArray key = name.toLatin1();
    const auto it =
        std::lower_bound(kTable.begin(), kTable.end(), key,
                         [](const Glyph& g, const QByteArray& k) { return k > g.name; });
    if (it == kTable.end() || key != it->name) return std::nullopt;
    return *it;
}

std::vector<std::pair<QString, QString>> filledPairs() {
    std::vector<std::pair<QString, QString>> pairs;
    for (const Glyph& g : kTable) {
        const QString name = QString::fromLatin1(g.name);
        const QString filled = name + QStringLiteral(".fill");
        if (glyph(filled)) pairs.emplace_back(name, filled);
    }
    return pairs;
}

const Glyph& fallback() {
    return kFallback;
}

QString fontPath(Face face) {
    return face == Face::material ? QStringLiteral(
                                        "/usr/share/fonts/truetype/material-design-icons-iconfont/"
                                        "MaterialIcons-Regular.ttf")
                                  : QStringLiteral(
                                        "/usr/share/fonts/truetype/materialdesignicons-webfont/"
                                        "materialdesignicons-webfont.ttf");
}

bool fontAvailable(Face face) {
    return !loadedFamily(face).isEmpty();
}

QFont font(qreal points, Face face) {
    QFont f(loadedFamily(face));
    f.setPixelSize(pixelSize(points));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

qreal side(qreal points) {
    return std::ceil(points * kGlyphScale);
}

QPainterPath path(const QRectF& box, const QString& name, qreal points) {
    const Glyph g = glyph(name).value_or(kFallback);
    if (!fontAvailable(g.face)) return QPainterPath();
    const qreal scale = pixelSize(points) / kReferencePixels;
    const QPointF centre = squareIn(box, points).center();
    return QTransform::fromTranslate(centre.x(), centre.y()).scale(scale, scale).map(shapeOf(g));
}

void paint(QPainter& painter, const QRectF& box, const QString& name, qreal points,
           const QColor& color) {
    const QPainterPath shape = path(box, name, points);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (shape.isEmpty()) {
        paintPlaceholder(painter, squareIn(box, points), color);
    } else {
        painter.fillPath(shape, color);
    }
    painter.restore();
}

QImage image(const QString& name, qreal points, const QColor& color, qreal devicePixelRatio) {
    const qreal s = side(points);
    const int pixels = std::max(1, int(std::ceil(s * devicePixelRatio)));
    QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(devicePixelRatio);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paint(p, QRectF(0, 0, s, s), name, points, color);
    return img;
}

QIcon icon(const QString& name, const QColor& color) {
    // One icon per symbol and colour, made once: the sizes drawn from an
    // icon are kept in the application's pixmap cache under the icon's own
    // key, so an icon made again for every tile and every slide would fill
    // that cache with copies of the same pictures. Icons belong to the main
    // thread, and symbols and colours are few; the icons stay to the end of
    // the process, past the application object their pixmaps need.
    static auto* made = new QHash<std::pair<QString, QRgb>, QIcon>;
    const std::pair<QString, QRgb> key{name, color.rgba()};
    if (const auto found = made->constFind(key); found != made->cend()) return *found;
    QIcon result;
    for (int pixels : {16, 24, 32, 48, 64}) {
        result.addPixmap(QPixmap::fromImage(image(name, pixels / kGlyphScale, color)));
    }
    made->insert(key, result);
    return result;
}

}  // namespace ordivo::Symbols
