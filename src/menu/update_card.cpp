/*
 * Paints the update card and keeps its install button in step with the updater. Either updater
 * signal leads to refresh(), which rebuilds the model, passes label, spinner and enabled state to
 * the button and places it. One computation, rows(), serves the height reported to layouts, the
 * button's geometry and the painting, so these agree as long as they see the same width and model.
 * Wrapped text follows the same idea: measuring and painting both break lines through one
 * function.
 */
#include "menu/update_card.h"

#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>
#include <cmath>

#include "menu/updater.h"
#include "style/backgrounds.h"
#include "style/glass_button.h"
#include "style/look.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr qreal kPadding = 14;
constexpr qreal kSpacing = 10;
constexpr qreal kTitleGap = 8;
constexpr qreal kTitlePoints = 13;
constexpr qreal kRunningPoints = 11;
constexpr qreal kNotesPoints = 12;
constexpr qreal kFailurePoints = 11.5;
constexpr qreal kSpinnerSide = 14;

// `text` wrapped to `width`, its line breaks kept, at most `maxLines` lines
// (0: no limit), the last one ending in an ellipsis when more would follow.
// Each line with its baseline origin.
std::vector<std::pair<QString, QPointF>> wrapped(const QString& source, const QFont& font,
                                                 qreal width, int maxLines) {
    QString text = source;
    // QTextLayout breaks a line at U+2028 but not at a newline character. One character replaces
    // one, so the offsets used below stay valid.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    std::vector<std::pair<QString, QPointF>> lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString piece = text.mid(line.textStart(), line.textLength());
        piece.remove(QChar::LineSeparator);
        // With maxLines 3, this is true when two lines are already stored.
        const bool last = maxLines > 0 && int(lines.size()) == maxLines - 1;
        if (last && line.textStart() + line.textLength() < text.size()) {
            // The rest of this paragraph, cut to the width, and an ellipsis
            // even when the cut falls at a line break.
            QString rest = text.mid(line.textStart()).section(QChar::LineSeparator, 0, 0);
            while (rest.endsWith(QLatin1Char('.')) || rest.endsWith(QLatin1Char(' '))) rest.chop(1);
            // elidedText leaves a string that fits untouched, so the ellipsis is appended
            // beforehand. As trailing dots and spaces were removed, "Listo." with more paragraphs
            // after it ends as "Listo…" and not "Listo.…".
            piece = metrics.elidedText(rest + QStringLiteral("…"), Qt::ElideRight, width);
        }
        // drawText takes a point on the baseline, hence the ascent added to the line's top.
        lines.emplace_back(piece.trimmed(), QPointF(0, y + metrics.ascent()));
        y += metrics.lineSpacing();
        if (last) break;
    }
    layout.endLayout();
    return lines;
}

// The result holds only for painting with the same text, font, width and line limit.
qreal wrappedHeight(const QString& text, const QFont& font, qreal width, int maxLines) {
    return qreal(wrapped(text, font, width, maxLines).size()) * QFontMetricsF(font).lineSpacing();
}

// Uses the box's top left corner and width but not its height, and does not clip. The box must
// therefore come from wrappedHeight with the same arguments, or the text runs into the next row.
void paintWrapped(QPainter& p, const QString& text, const QFont& font, const QRectF& box,
                  int maxLines) {
    p.setFont(font);
    for (const auto& [line, at] : wrapped(text, font, box.width(), maxLines)) {
        p.drawText(box.topLeft() + at, line);
    }
}

}  // namespace

// The install button: the glass capsule, with the label drawn over it so that
// a small spinning indicator can stand before the text.
class UpdateButton final : public GlassButton {
  public:
    explicit UpdateButton(QWidget* parent)
        : GlassButton(GlassButtonStyle{true}, QString(), QString(), parent),
          spin_(new QVariantAnimation(this)) {
        spin_->setStartValue(0.0);
        spin_->setEndValue(1.0);
        spin_->setDuration(1000);
        // Loops until stop(). One pass from 0 to 1 is one full turn per second.
        spin_->setLoopCount(-1);
        connect(spin_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    void present(const QString& label, bool spinner) {
        label_ = label;
        setAccessibleName(label);
        // Each refresh of the card comes through here. An animation under way is left alone, so
        // the spinner does not jump back to its first spoke.
        if (spinner && spin_->state() != QAbstractAnimation::Running) spin_->start();
        // Stopping also removes the spinner, because paintEvent decides by the animation's state,
        // and it ends the steady repaints.
        if (!spinner) spin_->stop();
        update();
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        GlassButton::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The label takes the capsule's current opacity and scale, so that the two move as one.
        // The translations around the scale keep the centre fixed.
        p.setOpacity(body().opacity());
        const QRectF bounds(rect());
        p.translate(bounds.center());
        p.scale(body().scale(), body().scale());
        p.translate(-bounds.center());
        const QFont font = Theme::font(GlassButtonBody::labelPoints, QFont::DemiBold);
        const bool spinning = spin_->state() == QAbstractAnimation::Running;
        const qreal lead = spinning ? kSpinnerSide + GlassButtonBody::symbolSpacing : 0;
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(label_);
        // Spinner and text are centred as one group. In a button 300 wide, a text of 100 starts at
        // 150 - 50 = 100; a lead moves the start left by half its own width.
        const qreal x = bounds.center().x() - (lead + textWidth) / 2;
        if (spinning) {
            paintSpinner(
                p, QRectF(x, bounds.center().y() - kSpinnerSide / 2, kSpinnerSide, kSpinnerSide));
        }
        p.setFont(font);
        p.setPen(Theme::Ink::primary());
        p.drawText(QRectF(x + lead, bounds.top(), textWidth + 1, bounds.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, label_);
    }

  private:
    // Eight spokes, the brightest one turning round.
    void paintSpinner(QPainter& p, const QRectF& box) const {
        constexpr int spokes = 8;
        // A value of 0.5 gives spoke 4. The end value 1.0 gives 8, which the remainder turns back
        // into spoke 0.
        const int head = int(std::floor(spin_->currentValue().toDouble() * spokes)) % spokes;
        p.save();
        p.translate(box.center());
        for (int i = 0; i < spokes; ++i) {
            // How many steps the spoke lies behind the head. With head 2, spoke 1 has age 1 and
            // spoke 3 has age (2 - 3 + 8) % 8 = 7; adding the count keeps the remainder from going
            // negative.
            const int age = (head - i + spokes) % spokes;
            QPen pen(Theme::white(0.95 - 0.1 * age), 1.8, Qt::SolidLine, Qt::RoundCap);
            p.setPen(pen);
            // Drawn straight up each time, as the painter itself turns by 45 degrees after every
            // spoke. In a box of 14 the line runs from 3.36 to 6.44 off the centre.
            p.drawLine(QPointF(0, -box.height() * 0.24), QPointF(0, -box.height() * 0.46));
            p.rotate(360.0 / spokes);
        }
        p.restore();
    }

    QVariantAnimation* spin_;
    QString label_;
};

// The updater is kept by reference and must outlive the card. The closing refresh() shows the
// state it already has, for which no signal will come.
UpdateCard::UpdateCard(Updater& updater, QWidget* parent)
    : QWidget(parent), updater_(updater), button_(new UpdateButton(this)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    Look::shared().watch(this);
    connect(&updater_, &Updater::availableChanged, this, &UpdateCard::refresh);
    connect(&updater_, &Updater::phaseChanged, this, &UpdateCard::refresh);
    // The install runs by itself; the card follows its phase.
    connect(button_, &QPushButton::clicked, this, [this] { updater_.install(); });
    refresh();
}

// The model has to be replaced first, since rows() and the size hint read it. The button is placed
// here as well as in resizeEvent: a row can appear or vanish without the card's own size changing.
void UpdateCard::refresh() {
    model_ = UpdateCardModel::of(updater_.available(), updater_.phase(), Updater::current());
    button_->setEnabled(model_.buttonEnabled);
    button_->present(model_.buttonText, model_.spinner);
    updateGeometry();
    button_->setGeometry(rows(width()).button.toRect());
    update();
}

// Depends only on the width and the current model. A row without text keeps a null box and adds no
// spacing; with neither notes nor failure, the button follows the title directly.
UpdateCard::Rows UpdateCard::rows(qreal width) const {
    Rows r;
    // At width 324 the rows are 324 - 28 = 296 wide; a card narrower than its padding gets 0
    // instead of a negative width.
    const qreal inner = std::max<qreal>(0, width - 2 * kPadding);
    qreal y = kPadding;
    const qreal titleHeight =
        std::max(QFontMetricsF(Theme::font(kTitlePoints, QFont::DemiBold)).height(),
                 Symbols::side(kTitlePoints));
    r.title = QRectF(kPadding, y, inner, titleHeight);
    y += titleHeight + kSpacing;
    if (!model_.notes.isEmpty()) {
        const qreal h = wrappedHeight(model_.notes, Theme::font(kNotesPoints), inner,
                                      UpdateCardModel::notesLines);
        r.notes = QRectF(kPadding, y, inner, h);
        y += h + kSpacing;
    }
    if (!model_.failure.isEmpty()) {
        // The limit 0 shows the failure in full, however many lines it takes. paintEvent must pass
        // the same limits as used here.
        const qreal h = wrappedHeight(model_.failure, Theme::font(kFailurePoints), inner, 0);
        r.failure = QRectF(kPadding, y, inner, h);
        y += h + kSpacing;
    }
    r.button = QRectF(kPadding, y, inner, GlassButtonBody::minimumHeight);
    r.height = y + GlassButtonBody::minimumHeight + kPadding;
    return r;
}

int UpdateCard::heightForWidth(int width) const {
    // Rounded up, as rounding down would cut into the bottom padding.
    return int(std::ceil(rows(width).height));
}

QSize UpdateCard::sizeHint() const {
    // The menu panel's width less its padding.
    constexpr int width = 360 - 2 * 18;
    // 324 wide. The height changes with the model, which is why refresh() calls updateGeometry().
    return {width, heightForWidth(width)};
}

void UpdateCard::resizeEvent(QResizeEvent*) {
    button_->setGeometry(rows(width()).button.toRect());
}

void UpdateCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Look::Palette& palette = Look::shared().palette();
    const BgCard card{16, palette.accent};
    const QRectF bounds(rect());
    // The rows are painted between the card's two passes, this one and paintOver at the end.
    card.paintBehind(p, bounds);
    const Rows r = rows(width());

    // Title row: sparkles, the title, and the running version at the far end.
    const qreal symbolSide = Symbols::side(kTitlePoints);
    Symbols::paint(
        p, QRectF(r.title.left(), r.title.center().y() - symbolSide / 2, symbolSide, symbolSide),
        QStringLiteral("sparkles"), kTitlePoints, palette.glow);
    const QFont running = Theme::font(kRunningPoints);
    const qreal runningWidth = QFontMetricsF(running).horizontalAdvance(model_.running);
    p.setFont(running);
    p.setPen(Theme::Ink::tertiary());
    p.drawText(r.title, Qt::AlignRight | Qt::AlignVCenter, model_.running);
    const QFont title = Theme::font(kTitlePoints, QFont::DemiBold);
    // Leaves out the symbol on the left and the running version on the right, each with a gap of
    // 8, so a long title is elided before it reaches the version.
    const QRectF titleBox =
        r.title.adjusted(symbolSide + kTitleGap, 0, -runningWidth - kTitleGap, 0);
    p.setFont(title);
    p.setPen(Theme::Ink::primary());
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(title).elidedText(model_.title, Qt::ElideRight, titleBox.width()));

    if (!model_.notes.isEmpty()) {
        p.setPen(Theme::Ink::secondary());
        paintWrapped(p, model_.notes, Theme::font(kNotesPoints), r.notes,
                     UpdateCardModel::notesLines);
    }
    if (!model_.failure.isEmpty()) {
        p.setPen(Theme::warning());
        paintWrapped(p, model_.failure, Theme::font(kFailurePoints), r.failure, 0);
    }
    card.paintOver(p, bounds);
}

}  // namespace ordivo
