#include "style/symbols.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QtDebug>
#include <algorithm>

namespace ordivo::Symbols {

namespace {

// Symbol names → glyphs of the Material Icons font. Sorted by name.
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
    {"checkmark.seal", "verified", 0xef76},
    {"checkmark.seal.fill", "verified", 0xef76},
    {"chevron.left", "chevron_left", 0xe5cb},
    {"chevron.right", "chevron_right", 0xe5cc},
    {"circle", "radio_button_unchecked", 0xe836},
    {"display", "monitor", 0xef5b},
    {"doc.on.doc", "content_copy", 0xe14d},
    {"doc.richtext", "article", 0xef42},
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
    {"keyboard", "keyboard_alt", 0xf028},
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
    {"photo.on.rectangle.angled", "collections", 0xe3b6},
    {"pin", "push_pin", 0xf10d},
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
    {"square.grid.3x2", "view_module", 0xe8f0},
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

QString loadedFamily() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(fontPath());
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || families.isEmpty()) {
            qWarning("Symbols: icon font %s not loaded; symbols draw as placeholders",
                     qUtf8Printable(fontPath()));
            return QString();
        }
        return families.front();
    }();
    return family;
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

const Glyph& fallback() {
    return kFallback;
}

QString fontPath() {
    return QStringLiteral(
        "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}

bool fontAvailable() {
    return !loadedFamily().isEmpty();
}

QFont font(qreal points) {
    QFont f(loadedFamily());
    f.setPixelSize(std::max(1, int(std::lround(points * kGlyphScale))));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

qreal side(qreal points) {
    return std::ceil(points * kGlyphScale);
}

void paint(QPainter& painter, const QRectF& box, const QString& name, qreal points,
           const QColor& color) {
    const qreal s = side(points);
    const QRectF square(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!fontAvailable()) {
        paintPlaceholder(painter, square, color);
        painter.restore();
        return;
    }
    const Glyph g = glyph(name).value_or(kFallback);
    painter.translate(square.center());
    painter.rotate(g.rotation);
    painter.setFont(font(points));
    painter.setPen(color);
    const QRectF local(-s / 2, -s / 2, s, s);
    painter.drawText(local, Qt::AlignCenter, QString(QChar(g.codepoint)));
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
    QIcon result;
    for (int pixels : {16, 24, 32, 48, 64}) {
        result.addPixmap(QPixmap::fromImage(image(name, pixels / kGlyphScale, color)));
    }
    return result;
}

}  // namespace ordivo::Symbols
