/*
 * Draws the search bar and the fan of cards, and turns keys and clicks into model changes or
 * callbacks. User input goes to the model first; its signals then come back to refresh the copied
 * items, start the fan's movement and lay out the field again. Painting and hit testing share the
 * same placements and card transform, both taken at the animated position, so a click lands on
 * what is visible even while the fan moves. Pictures and action lists are cached as they are
 * needed and dropped whenever the items are read again.
 */
#include "clipboard/clip_deck_view.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "app/panels/floating_panel.h"
#include "clipboard/clip_card.h"
#include "platform/platform.h"
#include "style/backgrounds.h"
#include "style/field_style.h"
#include "style/look.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr qreal kBarPaddingX = 14;
constexpr qreal kBarPaddingY = 9;
constexpr qreal kBarSpacing = 10;
constexpr qreal kFieldPoints = 14;
constexpr qreal kSymbolPoints = 14;

QFont counterFont() {
    return Theme::font(11, QFont::DemiBold);
}

// The taller of the text line and the symbol sets the height, rounded up to a whole unit after the
// padding is added.
qreal barHeight() {
    const qreal line =
        std::max(QFontMetricsF(Theme::font(kFieldPoints)).height(), Symbols::side(kSymbolPoints));
    return std::ceil(line + 2 * kBarPaddingY);
}

}  // namespace

// Holds copies, so what the callback receives stays valid even if acting on the chip makes the
// view read its items again.
struct ClipDeckView::ChipHit {
    Clip clip;
    ClipCard::Chip chip;
};

ClipDeckView::ClipDeckView(ClipDeckModel& model, QString imageDir, Pick pick, Act act,
                           Dismiss dismiss, int side, QWidget* parent)
    : QWidget(parent),
      model_(model),
      imageDir_(std::move(imageDir)),
      pick_(std::move(pick)),
      act_(std::move(act)),
      dismiss_(std::move(dismiss)),
      side_(side),
      field_(new QLineEdit(this)),
      shown_(this, double(model.index()), [this] { update(); }) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    field_->setFrame(false);
    field_->setFont(Theme::font(kFieldPoints));
    field_->setPlaceholderText(placeholder());
    field_->setText(model_.query());
    applyFieldInk(field_);
    // The filter sees keys before the field does; otherwise Left and Right would move the text
    // cursor instead of the selection.
    field_->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText, so copying the model's query
    // into the field cannot loop back here.
    connect(field_, &QLineEdit::textEdited, this, &ClipDeckView::queryEdited);
    connect(&model_, &ClipDeckModel::sourceChanged, this, &ClipDeckView::itemsChanged);
    connect(&model_, &ClipDeckModel::queryChanged, this, [this] {
        // While the user types the texts already agree. Setting the text anyway would throw the
        // cursor to the end of the field.
        if (field_->text() != model_.query()) field_->setText(model_.query());
        itemsChanged();
    });
    connect(&model_, &ClipDeckModel::indexChanged, this, &ClipDeckView::indexChanged);
    Look::shared().watch(this);
    items_ = model_.items();
}

QString ClipDeckView::placeholder() {
    return QStringLiteral("Busca en lo que copiaste");
}

QString ClipDeckView::emptyText() {
    return QStringLiteral("Nada que coincida");
}

QString ClipDeckView::counter(int index, qsizetype count) {
    if (count == 0) return QStringLiteral("0");
    return QStringLiteral("%1 / %2").arg(index + 1).arg(count);
}

// The index decides which cards are shown, faded and selected, while `shown` decides where they
// stand. With 10 clips, index 3 and side 4, positions 7 down to 0 are placed, and only position 7,
// at distance 4, gets the outer opacity.
QList<ClipDeckView::Placement> ClipDeckView::placements(qsizetype count, int index, int side,
                                                        double shown) {
    QList<Placement> out;
    // Declared from the oldest card to the newest.
    for (qsizetype p = std::min<qsizetype>(count - 1, index + side); p >= 0 && p >= index - side;
         --p) {
        Placement card;
        card.position = int(p);
        // Signed distance from where the fan stands now. With `shown` at 2.5, card 3 has d = 0.5:
        // it is turned 3.5 degrees, shifted by (21, 5) and halfway to the selected scale. A card
        // one or more away keeps scale 1.
        const double d = double(p) - shown;
        const double a = std::abs(d);
        card.rotation = d * degreesPerCard;
        card.offset = QPointF(d * shiftPerCard, a * dropPerCard);
        card.scale = 1 + (ClipCard::selectedScale - 1) * std::max(0.0, 1 - a);
        card.opacity = std::abs(p - index) > side - 1 ? outerOpacity : 1;
        card.selected = p == index;
        out.append(card);
    }
    // The nearer a card is to the selection the higher it lies; at equal
    // distance the one declared later (the newer) lies over the other.
    std::stable_sort(out.begin(), out.end(), [index](const Placement& a, const Placement& b) {
        // Farthest first, so the selected card is drawn last. Index 3 among positions 7 to 0 gives
        // the order 7, 6, 0, 5, 1, 4, 2, 3.
        return std::abs(a.position - index) > std::abs(b.position - index);
    });
    return out;
}

void ClipDeckView::focusSearch() {
    field_->setFocus();
}

// Outside a FloatingPanel the view's whole rectangle counts as the fan's frame.
QRectF ClipDeckView::area() const {
    const auto* panel = qobject_cast<const FloatingPanel*>(window());
    return QRectF(panel ? rect().marginsRemoved(panel->shadowMargins()) : rect());
}

QRectF ClipDeckView::barRect() const {
    const QRectF inner = area().adjusted(margin, margin, -margin, -margin);
    return QRectF(inner.center().x() - barWidth / 2.0, inner.top(), barWidth, barHeight());
}

QRectF ClipDeckView::fanRect() const {
    const QRectF inner = area().adjusted(margin, margin, -margin, -margin);
    const qreal top = barRect().bottom() + stackSpacing;
    // In a window too low for the bar, the height stops at zero instead of turning negative.
    return QRectF(inner.left(), top, inner.width(), std::max(0.0, inner.bottom() - top));
}

// A card grows around its centre, turns around the middle of its bottom edge, moves by its offset
// and is then carried to the resting place in the middle of the fan. Turning at the bottom edge is
// what spreads the tops of the cards apart. The order matters, because each step works in the
// coordinates left by the one before.
QTransform ClipDeckView::cardTransform(const Placement& placement) const {
    const QRectF fan = fanRect();
    const QPointF origin(fan.center().x() - ClipCard::width / 2,
                         fan.center().y() - ClipCard::height / 2);
    const QPointF centre(ClipCard::width / 2, ClipCard::height / 2);
    const QPointF bottom(ClipCard::width / 2, ClipCard::height);
    // Points are row vectors: the left factor applies first.
    const QTransform scale = QTransform::fromTranslate(-centre.x(), -centre.y()) *
                             QTransform::fromScale(placement.scale, placement.scale) *
                             QTransform::fromTranslate(centre.x(), centre.y());
    const QTransform turn = QTransform::fromTranslate(-bottom.x(), -bottom.y()) *
                            QTransform().rotate(placement.rotation) *
                            QTransform::fromTranslate(bottom.x(), bottom.y());
    return scale * turn * QTransform::fromTranslate(placement.offset.x(), placement.offset.y()) *
           QTransform::fromTranslate(origin.x(), origin.y());
}

std::optional<int> ClipDeckView::cardAt(const QPointF& point) const {
    const QList<Placement> cards = placements(items_.size(), model_.index(), side_, shown_.value());
    // Walks the drawing order backwards, so where cards overlap the one on top answers.
    for (auto it = cards.crbegin(); it != cards.crend(); ++it) {
        bool invertible = false;
        // The point is taken back into the card's own upright coordinates, where a plain rectangle
        // test is enough. Qt returns the identity for a matrix that cannot be inverted, hence the
        // check before the result is used.
        const QTransform back = cardTransform(*it).inverted(&invertible);
        if (invertible && ClipCard::bounds().contains(back.map(point))) return it->position;
    }
    return std::nullopt;
}

std::optional<Clip> ClipDeckView::selectedClip() const {
    const int index = model_.index();
    if (index < 0 || index >= items_.size()) return std::nullopt;
    return items_[index];
}

// The reference points into the cache: a later insertion or a reload of the items can invalidate
// it, so use it at once and do not store it.
const QList<ClipAction>& ClipDeckView::actionsOf(const Clip& clip) const {
    auto it = actions_.find(clip.id);
    if (it == actions_.end()) it = actions_.insert(clip.id, ClipCard::actionsShown(clip));
    return *it;
}

// Only the selected card is searched for chips. It is built with the same arguments as in
// paintFan, so the chip rectangles match the painted ones.
std::optional<ClipDeckView::ChipHit> ClipDeckView::chipAt(const QPointF& point) const {
    const std::optional<Clip> clip = selectedClip();
    if (!clip) return std::nullopt;
    for (const Placement& card : placements(items_.size(), model_.index(), side_, shown_.value())) {
        if (!card.selected) continue;
        bool invertible = false;
        const QPointF local = cardTransform(card).inverted(&invertible).map(point);
        if (!invertible) return std::nullopt;
        const ClipCard view(*clip, true, imageDir_, actionsOf(*clip));
        for (const ClipCard::Chip& chip : view.chips()) {
            if (chip.rect.contains(local)) return ChipHit{*clip, chip};
        }
    }
    return std::nullopt;
}

QImage ClipDeckView::imageOf(const Clip& clip) const {
    if (clip.kind != Clip::Kind::image || !clip.image) return {};
    auto it = images_.find(*clip.image);
    if (it == images_.end()) {
        // Whatever the read returns is kept, an empty picture included, so repaints do not go back
        // to the file.
        it = images_.insert(*clip.image, ClipCard(clip, false, imageDir_).readImage());
    }
    return *it;
}

// The caches go together with the items, so a clip that changed under the same id gets fresh
// actions. The field is laid out again because the counter's width may differ, and that also
// schedules the repaint.
void ClipDeckView::itemsChanged() {
    items_ = model_.items();
    images_.clear();
    actions_.clear();
    layoutField();
}

void ClipDeckView::indexChanged() {
    // Starts from wherever the fan stands now, while the counter and the selected card switch at
    // once.
    shown_.animateTo(double(model_.index()), Theme::Motion::snappy());
    layoutField();
}

void ClipDeckView::queryEdited(const QString& text) {
    // The query goes first: its signal reloads the items before the selection returns to the
    // newest match. In between, the old index may lie past the end of the shorter list, which
    // selectedClip checks for.
    model_.setQuery(text);
    model_.setIndex(0);
}

void ClipDeckView::submit() {
    if (const std::optional<Clip> clip = selectedClip(); clip && pick_) pick_(*clip);
}

void ClipDeckView::tap(int position) {
    if (position < 0 || position >= items_.size()) return;
    if (position == model_.index()) {
        if (pick_) pick_(items_[position]);
        return;
    }
    model_.setIndex(position);
}

// Serves both the field's filter and the view's own key presses. Arrows, Escape and Return are
// matched whatever modifiers are held. False leaves the key to the usual handling, so typing still
// reaches the field.
bool ClipDeckView::handleKey(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            model_.step(-1);
            return true;
        case Qt::Key_Right:
            model_.step(1);
            return true;
        case Qt::Key_Escape:
            if (dismiss_) dismiss_();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            submit();
            return true;
        default:
            break;
    }
    // Exactly Ctrl: with Shift, Alt or Super it is another key.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::ControlModifier) return false;
    const std::optional<Clip> clip = selectedClip();
    if (!clip) return false;
    if (event->key() == Qt::Key_S) {
        if (act_) act_(*clip, CardAction::lumbra());
        return true;
    }
    if (event->key() >= Qt::Key_1 && event->key() <= Qt::Key_9) {
        const int n = event->key() - Qt::Key_0;
        const QList<ClipAction>& actions = actionsOf(*clip);
        // Ctrl+3 runs actions[2]; on a clip with two actions the key is left unhandled.
        if (n > actions.size()) return false;
        if (act_) act_(*clip, CardAction::clip(actions[n - 1]));
        return true;
    }
    return false;
}

bool ClipDeckView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress &&
        handleKey(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ClipDeckView::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event)) {
        event->accept();
        return;
    }
    event->ignore();
}

bool ClipDeckView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<ChipHit> hit = chipAt(help->pos())) {
            QToolTip::showText(help->globalPos(), hit->chip.help, this);
        } else {
            QToolTip::hideText();
            // Ignoring the event tells Qt that there is no tip at this point.
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void ClipDeckView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position();
    // Chips lie on the selected card, so they are tried first; otherwise a click on a chip would
    // count as a click on the card and pick the clip.
    if (const std::optional<ChipHit> hit = chipAt(at)) {
        // A chip without an action still takes the click, which keeps it from reaching the card
        // beneath.
        if (hit->chip.action && act_) act_(hit->clip, *hit->chip.action);
        event->accept();
        return;
    }
    if (const std::optional<int> card = cardAt(at)) {
        tap(*card);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ClipDeckView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutField();
}

// The field gets what the bar leaves over. The bar's 380 less the padding is 352; with a symbol 16
// wide and a counter 40 wide, 352 - 16 - 40 - 20 leaves 276. Rounding goes outwards to whole
// pixels.
void ClipDeckView::layoutField() {
    const QRectF inner =
        barRect().adjusted(kBarPaddingX, kBarPaddingY, -kBarPaddingX, -kBarPaddingY);
    const QString count = counter(model_.index(), items_.size());
    const qreal countWidth = std::ceil(QFontMetricsF(counterFont()).horizontalAdvance(count));
    const qreal symbolSide = Symbols::side(kSymbolPoints);
    // Between the symbol and the counter.
    field_->setGeometry(QRectF(inner.left() + symbolSide + kBarSpacing, inner.top(),
                               inner.width() - symbolSide - countWidth - 2 * kBarSpacing,
                               inner.height())
                            .toAlignedRect());
    update();
}

void ClipDeckView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The fan comes first, so the bar lies over any card that reaches up to it.
    paintFan(p);
    paintBar(p);
}

// Repeats the padding and counter measurements of layoutField. The two must change together, or
// the symbol and the counter would run into the field.
void ClipDeckView::paintBar(QPainter& p) const {
    const QRectF bar = barRect();
    const QRectF inner = bar.adjusted(kBarPaddingX, kBarPaddingY, -kBarPaddingX, -kBarPaddingY);
    const QString count = counter(model_.index(), items_.size());
    const qreal countWidth = std::ceil(QFontMetricsF(counterFont()).horizontalAdvance(count));
    const qreal symbolSide = Symbols::side(kSymbolPoints);
    BgGlass{Shape::capsule(), std::nullopt, false}.paint(p, bar, [&] {
        Symbols::paint(
            p, QRectF(inner.left(), inner.center().y() - symbolSide / 2, symbolSide, symbolSide),
            QStringLiteral("magnifyingglass"), kSymbolPoints, Theme::Ink::tertiary());
        p.setFont(counterFont());
        p.setPen(Theme::Ink::tertiary());
        p.drawText(QRectF(inner.right() - countWidth, inner.top(), countWidth, inner.height()),
                   Qt::AlignVCenter | Qt::AlignRight, count);
    });
}

void ClipDeckView::paintFan(QPainter& p) const {
    const QRectF fan = fanRect();
    if (items_.isEmpty()) {
        p.setFont(Theme::font(13));
        p.setPen(Theme::Ink::tertiary());
        p.drawText(fan, Qt::AlignCenter, emptyText());
        return;
    }
    // Read once, so all cards of one repaint are drawn for the same moment.
    const double now = Platform::current().loop().dateNow();
    for (const Placement& card : placements(items_.size(), model_.index(), side_, shown_.value())) {
        const Clip& clip = items_[card.position];
        p.save();
        // Replaces the painter's transform rather than adding to it, as cardTransform already ends
        // in view coordinates. The save and restore keep the transform and opacity from leaking
        // into the next card and the bar.
        p.setWorldTransform(cardTransform(card));
        p.setOpacity(card.opacity);
        // Only the selected card is given actions; the others get none, which also avoids working
        // out lists for them.
        const std::optional<QList<ClipAction>> actions =
            card.selected ? std::optional<QList<ClipAction>>(actionsOf(clip)) : std::nullopt;
        ClipCard(clip, card.selected, imageDir_, actions).paint(p, imageOf(clip), now);
        p.restore();
    }
}

}  // namespace ordivo
