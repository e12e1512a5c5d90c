/*
 * Lays out and paints one clip as a card, and decides how much of its text is shown and searched.
 * The constructor fixes the actions, chips() turns them into rectangles with symbols and commands,
 * and paint() draws background, border, header, content and chips in that order. contentBox() and
 * chips() start from the same inner rectangle, so the content ends above the chip row on a
 * selected card. paint() takes the picture as an argument; readImage() is the separate step that
 * loads it.
 */
#include "clipboard/clip_card.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "app/panels/app_icons.h"
#include "platform/platform.h"
#include "style/look.h"
#include "style/painting.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

// These measures, with the ones in the class, have to add up within the fixed card. contentBox()
// and paintFiles() depend on them most closely.
constexpr qreal kHeaderHeight = 16;
constexpr qreal kHeaderSpacing = 6;
constexpr qreal kChipSpacing = 5;
constexpr qreal kChipPadding = 7;
constexpr qreal kChipIconSpacing = 3;
constexpr qreal kImageRadius = 8;
constexpr qreal kFileIcon = 18;
constexpr qreal kFileSpacing = 6;

QColor cardFill() {
    return QColor::fromRgbF(0.08f, 0.09f, 0.13f);
}

QColor glow() {
    return Look::shared().palette().glow;
}

QFont chipFont() {
    return Theme::font(10, QFont::DemiBold);
}

// Padding on both sides plus the symbol, and for a titled chip the gap and the text in chipFont().
// paintChips() must draw with the same font and spacings or the title will not fit. Rounded up so
// that a fraction of a pixel does not cut the last letter.
qreal chipWidth(const QString& title) {
    qreal w = kChipPadding * 2 + Symbols::side(10);
    if (!title.isEmpty())
        w += kChipIconSpacing + QFontMetricsF(chipFont()).horizontalAdvance(title);
    return std::ceil(w);
}

}  // namespace

// A list passed in `actions`, even an empty one, is taken as it is and no detection runs. On an
// unselected card it is dropped and actions_ stays empty.
ClipCard::ClipCard(const Clip& clip, bool selected, QString imageDir,
                   std::optional<QList<ClipAction>> actions)
    : clip_(clip), selected_(selected), imageDir_(std::move(imageDir)) {
    // Only the selected card shows its actions.
    if (selected_) actions_ = actions ? std::move(*actions) : actionsShown(clip_);
}

// Stops at shownLength units or just before the ninth line break, whichever comes first: a text of
// 12 lines keeps its first 9, without the break that ends them. Both painting and detection use
// this result, so a text card does not offer an action for something beyond it.
QString ClipCard::shownText(const QString& text) {
    qsizetype end = std::min(text.size(), shownLength);
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < end; ++i) {
        if (text[i] == QLatin1Char('\n') && ++breaks == textLines) {
            end = i;
            break;
        }
    }
    // Never half of a character written as two units.
    if (end > 0 && end < text.size() && text[end - 1].isHighSurrogate()) --end;
    return text.left(end);
}

// Only text clips are shortened, on a copy, so the caller's clip keeps its full text. Other kinds
// go to Clip::actions unchanged.
QList<ClipAction> ClipCard::actionsShown(const Clip& clip) {
    if (clip.kind != Clip::Kind::text || !clip.text) return clip.actions();
    Clip shown = clip;
    shown.text = shownText(*clip.text);
    return shown.actions();
}

QString ClipCard::kindSymbol(Clip::Kind kind) {
    switch (kind) {
        case Clip::Kind::text:
            return QStringLiteral("text.alignleft");
        case Clip::Kind::url:
            return QStringLiteral("link");
        case Clip::Kind::image:
            return QStringLiteral("photo");
        case Clip::Kind::files:
            return QStringLiteral("doc.on.doc");
    }
    return {};
}

// Symbols stand in for titles when a card has several actions, so each case needs one that can be
// told apart without words.
QString ClipCard::actionSymbol(ClipAction::Case kind) {
    switch (kind) {
        case ClipAction::Case::map:
            return QStringLiteral("map");
        case ClipAction::Case::calendar:
            return QStringLiteral("calendar.badge.plus");
        case ClipAction::Case::call:
            return QStringLiteral("phone");
        case ClipAction::Case::open:
            return QStringLiteral("safari");
        case ClipAction::Case::flight:
            return QStringLiteral("airplane");
        case ClipAction::Case::copyText:
            return QStringLiteral("text.viewfinder");
    }
    return {};
}

QString ClipCard::chipHelp(const QString& title, int position) {
    return QStringLiteral("%1  Ctrl+%2").arg(title).arg(position);
}

QString ClipCard::lumbraHelp() {
    return QStringLiteral("Guardar en Lumbra  Ctrl+S");
}

QString ClipCard::savedHelp() {
    return QStringLiteral("Ya está en Lumbra");
}

// Seven paths with five rows give "y 2 más"; five or fewer give an empty string, which
// paintFiles() takes as no line at all.
QString ClipCard::moreFiles(qsizetype paths) {
    return paths > fileRows ? QStringLiteral("y %1 más").arg(paths - fileRows) : QString();
}

// Takes the largest unit that fits at least once and drops the remainder: 90 s gives "hace 1 min",
// ten days "hace 1 sem", 364 days "hace 12 m". A date later than `now` counts as zero seconds.
QString ClipCard::age(double date, double now) {
    const double seconds = std::max(0.0, now - date);
    struct Unit {
        double seconds;
        const char* name;
    };
    // Largest first; a month is thirty days, a year 365.
    static constexpr Unit units[] = {
        {365 * 86400.0, "a"}, {30 * 86400.0, "m"}, {7 * 86400.0, "sem"},
        {86400.0, "d"},       {3600.0, "h"},       {60.0, "min"},
    };
    for (const Unit& unit : units) {
        if (seconds >= unit.seconds) {
            return QStringLiteral("hace %1 %2")
                .arg(qint64(seconds / unit.seconds))
                .arg(QString::fromLatin1(unit.name));
        }
    }
    return QStringLiteral("hace %1 s").arg(qint64(seconds));
}

// The header and its gap come off the top and, on a selected card, the chip row and its gap off
// the bottom. From y 12 + 16 + 8 = 36 the box runs to 202, or to 202 - 22 - 8 = 172 when selected:
// 144 wide and 166 or 136 high.
QRectF ClipCard::contentBox() const {
    const QRectF inner = bounds().adjusted(padding, padding, -padding, -padding);
    const qreal top = inner.top() + kHeaderHeight + spacing;
    const qreal bottom = selected_ ? inner.bottom() - chipHeight - spacing : inner.bottom();
    return QRectF(inner.left(), top, inner.width(), std::max(0.0, bottom - top));
}

// Action chips run from the left edge in the order of actions_, each as wide as its content. The
// last entry is the save button, or the saved mark, set against the right edge.
QList<ClipCard::Chip> ClipCard::chips() const {
    if (!selected_) return {};
    QList<Chip> out;
    const QRectF inner = bounds().adjusted(padding, padding, -padding, -padding);
    const qreal y = inner.bottom() - chipHeight;
    qreal x = inner.left();
    // With two or more actions the chips show symbols only, to leave room in the 144 points of the
    // row. The tooltip still carries the title.
    const bool titled = actions_.size() <= 1;
    for (qsizetype i = 0; i < actions_.size(); ++i) {
        const ClipAction& action = actions_[i];
        Chip chip{actionSymbol(action.kind()),
                  titled ? action.title() : QString(),
                  chipHelp(action.title(), int(i) + 1),
                  CardAction::clip(action),
                  {}};
        const qreal w = chipWidth(chip.title);
        chip.rect = QRectF(x, y, w, chipHeight);
        x += w + kChipSpacing;
        out.append(chip);
    }
    if (clip_.inLumbra.value_or(false)) {
        const qreal side = Symbols::side(13);
        // The mark has no action, which is how paintChips() knows to draw a bare symbol without a
        // capsule. Its rectangle is the symbol's own square, centred in the row.
        out.append(Chip{QStringLiteral("checkmark.circle.fill"), QString(), savedHelp(),
                        std::nullopt,
                        QRectF(inner.right() - side, y + (chipHeight - side) / 2, side, side)});
    } else {
        const qreal w = chipWidth(QString());
        out.append(Chip{QStringLiteral("tray.and.arrow.down"), QString(), lumbraHelp(),
                        CardAction::lumbra(), QRectF(inner.right() - w, y, w, chipHeight)});
    }
    return out;
}

// The clip stores a file name that is resolved against imageDir_. A file that cannot be loaded
// gives a null image, which paintContent() skips.
QImage ClipCard::readImage() const {
    if (clip_.kind != Clip::Kind::image || !clip_.image || clip_.image->isEmpty()) return {};
    return QImage(QDir(imageDir_).filePath(*clip_.image));
}

// Every layer covers the one before it, so the shadow and fill must come first. The outer save and
// restore keep the hints, pens and fonts set here from reaching the caller's painter.
void ClipCard::paint(QPainter& p, const QImage& image, double now) const {
    p.save();
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);
    const QRectF frame = bounds();
    const QPainterPath shape = continuousRoundedRect(frame, radius);
    paintShadow(p, shape, Theme::black(0.45), 14, QPointF(0, 8));
    p.fillPath(shape, cardFill());
    // The gradient runs from the top edge to the middle of the card. Past its last stop it stays
    // fully transparent, so the lower half keeps the plain fill.
    QLinearGradient sheen(frame.topLeft(), QPointF(frame.left(), frame.center().y()));
    sheen.setColorAt(0, Theme::white(selected_ ? 0.12 : 0.07));
    sheen.setColorAt(1, Theme::white(0));
    p.fillPath(shape, sheen);
    if (selected_) {
        // The outline is inset by half its stroke width, 1 for a stroke of 2, so it stays inside
        // the card. The corner radius shrinks by the same amount to keep the curves parallel.
        strokePath(p, continuousRoundedRect(frame.adjusted(1, 1, -1, -1), radius - 1),
                   Theme::accentGradient(frame), 2);
    } else {
        strokePath(p, continuousRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5),
                   Theme::white(0.12), 1);
    }
    const QRectF inner = frame.adjusted(padding, padding, -padding, -padding);
    paintHeader(p, QRectF(inner.left(), inner.top(), inner.width(), kHeaderHeight), now);
    paintContent(p, contentBox(), image);
    if (selected_) paintChips(p);
    p.restore();
}

// `x` moves right past the source icon and the kind symbol, while `right` moves left past the age
// and the pin. Without a source the kind symbol starts at the edge.
void ClipCard::paintHeader(QPainter& p, const QRectF& row, double now) const {
    qreal x = row.left();
    if (clip_.source && !clip_.source->isEmpty()) {
        const QIcon icon = AppIcons::icon(*clip_.source);
        icon.paint(&p, QRectF(x, row.top(), 16, 16).toRect());
        x += 16 + kHeaderSpacing;
    }
    const qreal kindSide = Symbols::side(10);
    Symbols::paint(p, QRectF(x, row.center().y() - kindSide / 2, kindSide, kindSide),
                   kindSymbol(clip_.kind), 10, Theme::Ink::tertiary());
    x += kindSide + kHeaderSpacing;

    const QFont dateFont = Theme::font(10, QFont::Medium);
    const QString when = age(clip_.date, now);
    const qreal dateWidth = std::ceil(QFontMetricsF(dateFont).horizontalAdvance(when));
    qreal right = row.right() - dateWidth;
    p.setFont(dateFont);
    p.setPen(Theme::Ink::tertiary());
    p.drawText(QRectF(right, row.top(), dateWidth, row.height()), Qt::AlignVCenter | Qt::AlignRight,
               when);
    if (clip_.pinned) {
        const qreal pinSide = Symbols::side(9);
        right -= kHeaderSpacing + pinSide;
        Symbols::paint(p, QRectF(right, row.center().y() - pinSide / 2, pinSide, pinSide),
                       QStringLiteral("pin.fill"), 9, glow());
    }
}

void ClipCard::paintContent(QPainter& p, const QRectF& box, const QImage& image) const {
    switch (clip_.kind) {
        case Clip::Kind::text:
        case Clip::Kind::url:
            paintText(p, box);
            return;
        case Clip::Kind::image: {
            if (image.isNull() || box.isEmpty()) return;
            // Scaled to fit whole and kept at the top left: a 288 x 100 picture in a 144 x 136 box
            // is drawn at 144 x 50. The rounded clip follows the scaled picture, not the box.
            QSizeF size = image.size();
            size.scale(box.size(), Qt::KeepAspectRatio);
            const QRectF target(box.left(), box.top(), size.width(), size.height());
            p.save();
            p.setClipPath(continuousRoundedRect(target, kImageRadius));
            p.drawImage(target, image);
            p.restore();
            return;
        }
        case Clip::Kind::files:
            paintFiles(p, box);
            return;
    }
}

// Lays the text out line by line, up to textLines lines after wrapping, and keeps only those that
// fit whole in the box. A long paragraph can use up all the lines by itself.
void ClipCard::paintText(QPainter& p, const QRectF& box) const {
    QString text = shownText(clip_.text.value_or(QString()));
    // Shown as copied: line breaks break lines.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, Theme::font(12.5));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (int n = 0; n < textLines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The line gets its text and height from this call, so it must come before the height is
        // read.
        line.setLineWidth(box.width());
        if (y + line.height() > box.height()) {
            // No room for this line: leave it out.
            line.setPosition(QPointF(0, box.height() * 4));
            break;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    p.save();
    // A line left out still belongs to the layout and draw() would paint it. Moved far below the
    // box, it falls outside this clip, which ends at the last line kept.
    p.setClipRect(QRectF(box.left(), box.top(), box.width(), y));
    p.setPen(Theme::Ink::primary());
    layout.draw(&p, box.topLeft());
    p.restore();
}

// Each row takes 18 + 6 = 24, so five rows take 120 and the closing line's 16 makes 136, exactly
// the height of a selected card's box. Raising fileRows or a row measure would push that line into
// the chips.
void ClipCard::paintFiles(QPainter& p, const QRectF& box) const {
    const QStringList paths = clip_.files.value_or(QStringList());
    const QFont nameFont = Theme::font(11.5);
    const QFontMetricsF metrics(nameFont);
    qreal y = box.top();
    for (qsizetype i = 0; i < std::min<qsizetype>(paths.size(), fileRows); ++i) {
        const QIcon icon = Platform::current().apps().iconForFile(paths[i]);
        const QRectF iconBox(box.left(), y, kFileIcon, kFileIcon);
        if (icon.isNull()) {
            // Where the desktop has no icon for the file, a plain document.
            Symbols::paint(p, iconBox, QStringLiteral("doc.richtext"), 13, Theme::Ink::tertiary());
        } else {
            icon.paint(&p, iconBox.toRect());
        }
        const qreal x = box.left() + kFileIcon + kFileSpacing;
        p.setFont(nameFont);
        p.setPen(Theme::Ink::primary());
        // Elided in the middle so that both the start of the name and its extension stay readable.
        const QString name =
            metrics.elidedText(QFileInfo(paths[i]).fileName(), Qt::ElideMiddle, box.right() - x);
        p.drawText(QRectF(x, y, box.right() - x, kFileIcon), Qt::AlignVCenter | Qt::AlignLeft,
                   name);
        y += kFileIcon + kFileSpacing;
    }
    const QString more = moreFiles(paths.size());
    if (more.isEmpty()) return;
    p.setFont(Theme::font(11));
    p.setPen(Theme::Ink::tertiary());
    p.drawText(QRectF(box.left(), y, box.width(), 16), Qt::AlignVCenter | Qt::AlignLeft, more);
}

// Takes its rectangles from chips(), the same list callers get, so what is drawn and what is
// reported agree.
void ClipCard::paintChips(QPainter& p) const {
    for (const Chip& chip : chips()) {
        if (!chip.action) {
            Symbols::paint(p, chip.rect, chip.symbol, 13, glow());
            continue;
        }
        const QPainterPath capsule = continuousRoundedRect(chip.rect, chip.rect.height() / 2);
        p.fillPath(capsule, Theme::white(0.1));
        strokePath(p,
                   continuousRoundedRect(chip.rect.adjusted(0.5, 0.5, -0.5, -0.5),
                                         (chip.rect.height() - 1) / 2),
                   Theme::white(0.14), 1);
        const qreal side = Symbols::side(10);
        const QRectF label = chip.rect.adjusted(kChipPadding, 0, -kChipPadding, 0);
        Symbols::paint(p, QRectF(label.left(), label.center().y() - side / 2, side, side),
                       chip.symbol, 10, Theme::Ink::primary());
        if (chip.title.isEmpty()) continue;
        p.setFont(chipFont());
        p.setPen(Theme::Ink::primary());
        p.drawText(label.adjusted(side + kChipIconSpacing, 0, 0, 0),
                   Qt::AlignVCenter | Qt::AlignLeft, chip.title);
    }
}

}  // namespace ordivo
