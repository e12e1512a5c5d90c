/*
 * Draws the question card and passes keys and clicks to the callbacks given at construction; the
 * model is only read here. Its signals lead to syncContext, syncTurns and syncBusy, and the last
 * ends in syncTurns because the waiting dots depend on both turns and busy. Heights travel
 * outwards: fitConversation sizes the scroll area, the card's layout resizes the card, the event
 * filter notices, and placeCard reports the new height through resize_. The constructor adds the
 * card's rows in an order that syncTurns relies on by index.
 */
#include "agents/ask_view.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDateTime>
#include <QEvent>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "app/panels/floating_panel.h"
#include "style/backgrounds.h"
#include "style/field_style.h"
#include "style/inline_markdown.h"
#include "style/key_caps.h"
#include "style/look.h"
#include "style/painting.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr int kPadding = 16;
// The card less its padding on both sides. The rows are fixed to this width, so long texts cannot
// widen the card.
constexpr int kContentWidth = AskView::cardWidth - 2 * kPadding;
constexpr qreal kCardRadius = 22;
constexpr qreal kAnswerPoints = 13.5;
// Added to the font's own line spacing in markdown().
constexpr qreal kAnswerExtraLine = 3.5;
// Room below a chip for its shadow.
constexpr int kChipShadowRoom = 8;

QLabel* inkLabel(const QString& text, qreal points, QFont::Weight weight, const QColor& color) {
    return makeInkLabel(text, points, weight, color, nullptr);
}

// Sets both text roles, so the colour holds whichever of them the label draws with; the rest of
// its palette is kept.
void setInk(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

// One line cut with an ellipsis at its end to the width it is given.
class TailLabel final : public QLabel {
  public:
    using QLabel::QLabel;
    void setFullText(const QString& text) {
        // Kept apart from the shown text, because a text once cut could not grow back when the
        // label widens.
        full_ = text;
        elide();
    }
    // A minimum width of 0 lets the layout make the label narrower than its text, which is then
    // cut instead of pushing the close button away.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override {
        // Measured on the full text: a hint taken from the cut text would shrink with it and keep
        // the label from widening again.
        return QSize(fontMetrics().horizontalAdvance(full_), QLabel::sizeHint().height());
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }

  private:
    void elide() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, width())); }
    QString full_;
};

// The pointed application's icon, or the dashed application symbol.
class IconBadge final : public QWidget {
  public:
    IconBadge() { setFixedSize(28, 28); }
    void setImage(const QImage& image) {
        image_ = image;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF box(rect());
        if (image_.isNull()) {
            Symbols::paint(p, box, QStringLiteral("app.dashed"), 18, Theme::Ink::tertiary());
            return;
        }
        QPainterPath outline;
        outline.addRoundedRect(box.adjusted(3, 2, -3, -4), 6, 6);
        paintShadow(p, outline, Theme::black(0.35), 4, QPointF(0, 2));
        p.drawImage(box, image_);
    }

  private:
    QImage image_;
};

// The round close button on its well.
class CloseButton final : public QAbstractButton {
  public:
    CloseButton() {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Cerrar (esc)"));
        setAccessibleName(QStringLiteral("Cerrar"));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A corner of 12 on a square of 24 makes the well a circle.
        BgWell{12}.paint(p, QRectF(rect()), [&] {
            Symbols::paint(p, QRectF(rect()), QStringLiteral("xmark"), 10, Theme::Ink::secondary());
        });
    }
};

// A suggested question on a raised card with a soft shadow.
class Chip final : public QAbstractButton {
  public:
    explicit Chip(const QString& text) {
        setText(text);
        setFont(Theme::font(12, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        // Comes after the text and the font are set, since sizeHint measures with both.
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // 10 on each side of the text and 6 above and below, then the shadow's room. A text of 60
        // by 15 gives a chip of 80 by 35, of which the lower 8 are left to the shadow.
        return QSize(metrics.horizontalAdvance(text()) + 20,
                     metrics.height() + 12 + kChipShadowRoom);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRectF body = QRectF(rect()).adjusted(0, 0, 0, -kChipShadowRoom);
        paintShadow(p, continuousRoundedRect(body, 10), Theme::black(0.22), 10, QPointF(0, 5));
        BgCard{10, Look::shared().palette().accent, false}.paint(p, body, [&] {
            p.setFont(font());
            p.setPen(Theme::Ink::secondary());
            p.drawText(body, Qt::AlignCenter, text());
        });
    }
};

// The question, right-aligned on the accent gradient.
class QuestionLabel final : public QLabel {
  public:
    explicit QuestionLabel(const QString& text) : QLabel(text) {
        setFont(Theme::font(13, QFont::Medium));
        setInk(this, Theme::Ink::primary());
        setWordWrap(true);
        // Otherwise the label would guess the format, and a question containing tags would be
        // rendered instead of shown as typed.
        setTextFormat(Qt::PlainText);
        setContentsMargins(11, 7, 11, 7);
        setAttribute(Qt::WA_TranslucentBackground);
        // The 40 left over matches the spacing TurnBlock puts before the question.
        setMaximumWidth(kContentWidth - 40);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The inner braces end this painter before the label's own paintEvent opens another; a
            // widget cannot have two active painters at once.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF box(rect());
            const QPainterPath shape = continuousRoundedRect(box, 12);
            p.setOpacity(0.32);
            p.fillPath(shape, Theme::accentGradient(box));
            p.setOpacity(1);
            // Moved in by half the line's width, with a radius smaller by the same half, so that
            // the stroke lies wholly inside the filled shape.
            strokePath(p, continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 11.5),
                       Theme::white(0.14), 1);
        }
        QLabel::paintEvent(event);
    }
};

// Draws the view grown from 94 % about the card's top-left corner and faded
// in, as far as the appearance has come (0 to 1; the spring may pass 1).
class AppearEffect final : public QGraphicsEffect {
  public:
    using QGraphicsEffect::QGraphicsEffect;
    void setProgress(double progress, QPointF anchor) {
        progress_ = progress;
        anchor_ = anchor;
        update();
    }

  protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset);
        painter->save();
        // Only the opacity is clamped. The scale follows the spring past its end: at a progress of
        // 1.05 it is 0.94 + 0.063, so 1.003.
        painter->setOpacity(std::clamp(progress_, 0.0, 1.0));
        const double scale = 0.94 + 0.06 * progress_;
        // Moves the anchor to the origin, scales there and moves it back, which leaves the
        // anchor's own point in place at every scale.
        painter->translate(anchor_);
        painter->scale(scale, scale);
        painter->translate(-anchor_);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(offset, picture);
        painter->restore();
    }

  private:
    // Fully transparent until the first tick, so the card does not flash at full size before it
    // grows.
    double progress_ = 0;
    QPointF anchor_;
};

}  // namespace

// ---- ThinkingDots

ThinkingDots::Dot ThinkingDots::dot(int index, double seconds) {
    // The sine is brought to the range 0 to 1, so the scale runs from 0.7 to 1.1 and the opacity
    // from 0.4 to 1. A wave takes about 1.26 seconds, and each dot follows the one before it by
    // 0.7 / 5 = 0.14 seconds.
    const double p = (std::sin(5 * seconds - 0.7 * index) + 1) / 2;
    return {0.7 + 0.4 * p, 0.4 + 0.6 * p};
}

ThinkingDots::ThinkingDots(QWidget* parent)
    : QWidget(parent), frames_(new QVariantAnimation(this)) {
    setFixedSize(sizeHint());
    // Only a frame clock: the picture depends on the time alone.
    frames_->setStartValue(0.0);
    frames_->setEndValue(1.0);
    frames_->setDuration(1000);
    frames_->setLoopCount(-1);
    connect(frames_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize ThinkingDots::sizeHint() const {
    // Three dots of 7, two gaps of 5 and 1 at each end make 33.
    return QSize(3 * 7 + 2 * 5 + 2, 12);
}

void ThinkingDots::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The clock runs only while the dots are shown, so the hidden ones of answered turns cause no
    // repaints.
    frames_->start();
}

void ThinkingDots::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    frames_->stop();
}

void ThinkingDots::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Seconds since 2001, as the wave's reference.
    const double seconds = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
    for (int i = 0; i < 3; ++i) {
        const Dot d = dot(i, seconds);
        // The centres lie at 4.5, 16.5 and 28.5. At the largest scale the radius is 3.85, so the
        // last dot ends at 32.35, still inside the width of 33.
        const QPointF centre(1 + 3.5 + i * 12, height() / 2.0);
        const qreal radius = 3.5 * d.scale;
        const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        p.setOpacity(d.opacity);
        p.setBrush(Theme::accentGradient(circle));
        p.drawEllipse(circle);
    }
}

// ---- The card and its parts

// The card's widgets; the glass under them is painted by the view, which
// leaves room around it for the shadow.
class AskView::Card final : public QWidget {
  public:
    explicit Card(AskView* view) : QWidget(view) { setAttribute(Qt::WA_TranslucentBackground); }
};

// One question and its answer.
class AskView::TurnBlock final : public QWidget {
  public:
    explicit TurnBlock(const AskModel::Turn& turn) : id(turn.id) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        // Keeps at least 40 free on the left; the stretch after it pushes a short question to the
        // right edge.
        row->addSpacing(40);
        row->addStretch();
        row->addWidget(new QuestionLabel(turn.question));
        column->addLayout(row);
        dotsBox = new QWidget;
        auto* dotsRow = new QHBoxLayout(dotsBox);
        dotsRow->setContentsMargins(2, 4, 0, 4);
        dotsRow->addWidget(new ThinkingDots);
        dotsRow->addStretch();
        column->addWidget(dotsBox);
        answer = new QLabel;
        answer->setTextFormat(Qt::RichText);
        answer->setWordWrap(true);
        answer->setFont(Theme::font(kAnswerPoints));
        answer->setAttribute(Qt::WA_TranslucentBackground);
        answer->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                        Qt::LinksAccessibleByMouse);
        answer->setOpenExternalLinks(true);
        answer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(answer);
    }

    // Shows the answer, or the dots while it is awaited.
    void present(const AskModel::Turn& turn, bool thinking) {
        // Exactly one of the two is visible, so the first piece of text takes the place of the
        // dots.
        dotsBox->setVisible(thinking);
        answer->setVisible(!thinking);
        if (thinking) return;
        // Each turn is presented again at every change of the conversation; this test spares the
        // unchanged ones a new conversion of their markdown.
        if (turn.answer != text || turn.failed != failed) {
            text = turn.answer;
            failed = turn.failed;
            answer->setText(AskView::markdown(text));
            QColor ink =
                failed ? Theme::warning() : Theme::withOpacity(Theme::Ink::primary(), 0.88);
            setInk(answer, ink);
            // Read back after setInk, so that the link colour is added to the new ink and does not
            // undo it.
            QPalette palette = answer->palette();
            palette.setColor(QPalette::Link, Look::shared().palette().glow);
            answer->setPalette(palette);
        }
    }

    QUuid id;
    QWidget* dotsBox;
    QLabel* answer;
    // The answer as last presented, before its conversion to HTML. syncTurns compares it to learn
    // whether the last answer changed.
    QString text;
    bool failed = false;
};

// The send-or-stop button at the end of the input line.
class AskView::RoundButton final : public QAbstractButton {
  public:
    explicit RoundButton(AskView* view) : view_(view) {
        setFixedSize(26, 26);
        setCursor(Qt::PointingHandCursor);
    }
    // Worked out at each paint and stored nowhere, so whoever changes the input text or the busy
    // state must ask for a repaint; composer() and syncBusy() see to that.
    bool lit() const { return view_->model_.busy() || !view_->input_->text().isEmpty(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(rect());
        p.setPen(Qt::NoPen);
        if (lit()) {
            p.setBrush(Theme::accentGradient(circle));
        } else {
            p.setBrush(Theme::white(0.1));
        }
        p.drawEllipse(circle);
        const bool busy = view_->model_.busy();
        Symbols::paint(p, circle, busy ? QStringLiteral("stop.fill") : QStringLiteral("arrow.up"),
                       busy ? 9 : 12, Theme::white(1));
    }

  private:
    AskView* view_;
};

namespace {

// The input line's rounded well.
class Well final : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BgWell{14}.paint(p, QRectF(rect()));
    }
};

// The sparkle before the model's name, in the palette's glow.
class Sparkle final : public QWidget {
  public:
    Sparkle() { setFixedSize(int(Symbols::side(10)), int(Symbols::side(10))); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(p, QRectF(rect()), QStringLiteral("sparkle"), 10,
                       Look::shared().palette().glow);
    }
};

}  // namespace

// ---- AskView

AskView::AskView(AskModel& model, Send send, Action stop, Action dismiss, Resize resize,
                 QWidget* parent)
    : QWidget(parent),
      model_(model),
      send_(std::move(send)),
      stop_(std::move(stop)),
      dismiss_(std::move(dismiss)),
      resize_(std::move(resize)) {
    setAttribute(Qt::WA_TranslucentBackground);
    card_ = new Card(this);
    cardLayout_ = new QVBoxLayout(card_);
    cardLayout_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    cardLayout_->setSpacing(0);
    // The card always takes the size its layout asks for, so showing the chips or growing the
    // conversation resizes it by itself. That resize is what starts the report in placeCard.
    cardLayout_->setSizeConstraint(QLayout::SetFixedSize);
    // The items count from 0: header, gap, chips, conversation, gap, input line, gap, footer.
    // syncTurns resizes the gaps at 1 and 4, so a row added or moved here changes those numbers.
    cardLayout_->addWidget(header());
    cardLayout_->addSpacing(14);
    cardLayout_->addWidget(suggestionChips());
    turnsColumn_ = new QWidget;
    turnsColumn_->setAttribute(Qt::WA_TranslucentBackground);
    auto* turns = new QVBoxLayout(turnsColumn_);
    turns->setContentsMargins(0, 0, 0, 0);
    turns->setSpacing(14);
    scroll_ = makeQuietScrollArea(turnsColumn_, nullptr);
    scroll_->setFixedWidth(kContentWidth);
    cardLayout_->addWidget(scroll_);
    cardLayout_->addSpacing(14);
    cardLayout_->addWidget(composer());
    cardLayout_->addSpacing(10);
    cardLayout_->addWidget(footer());
    card_->installEventFilter(this);
    // Aligned to the bottom whenever the last answer changed.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        // The range may change only when the scroll area is laid out, after fitConversation has
        // set the bar; this catches the later maximum.
        if (stickToBottom_) scroll_->verticalScrollBar()->setValue(max);
    });

    connect(&model_, &AskModel::contextChanged, this, &AskView::syncContext);
    connect(&model_, &AskModel::turnsChanged, this, &AskView::syncTurns);
    connect(&model_, &AskModel::busyChanged, this, &AskView::syncBusy);
    Look::shared().watch(this);
    // Signals tell only of later changes, so the present state is applied by hand. All the widgets
    // must have been built by now.
    syncContext();
    syncTurns();
    syncBusy();

    // The card grows from 94 % and fades in from its top-left corner.
    auto* effect = new AppearEffect(this);
    // The view owns the effect from here, and appearNow deletes it by setting none.
    setGraphicsEffect(effect);
    appearing_ = new QVariantAnimation(this);
    appearing_->setStartValue(0.0);
    appearing_->setEndValue(1.0);
    Theme::Motion::snappy().apply(*appearing_);
    // The card's position is read at every tick, because placeCard may move it while the animation
    // runs.
    connect(appearing_, &QVariantAnimation::valueChanged, this,
            [this, effect](const QVariant& v) { effect->setProgress(v.toDouble(), card_->pos()); });
    connect(appearing_, &QVariantAnimation::finished, this, &AskView::appearNow);
}

const QStringList& AskView::suggestions() {
    // Filled at the first call and then kept. The chips and pick() both address it by index.
    static const QStringList list = {tr("¿Qué es esto?"), tr("Explícamelo simple"),
                                     tr("¿Cómo lo arreglo?")};
    return list;
}

QString AskView::markdown(const QString& text) {
    // With a line spacing of 16 the sum is 19.5, which is rounded to 20 pixels.
    const qreal line = QFontMetricsF(Theme::font(kAnswerPoints)).lineSpacing() + kAnswerExtraLine;
    QString html = InlineMarkdown::html(text);
    // Matches the bare tag alone; a code tag that already had attributes would keep its own look.
    html.replace(QStringLiteral("<code>"),
                 QStringLiteral("<code style=\"background-color: rgba(255,255,255,0.10)\">"));
    return QStringLiteral("<div style=\"line-height: %1px\">").arg(qRound(line)) + html +
           QStringLiteral("</div>");
}

QString AskView::label(const std::optional<Pointed>& context) {
    if (!context) return {};
    QString found;
    bool have = false;
    static const QStringList described = {QStringLiteral("Title"), QStringLiteral("Description"),
                                          QStringLiteral("Value"), QStringLiteral("File"),
                                          QStringLiteral("Link")};
    // The element's order decides, not the order of the list: if Value comes before Title in the
    // element, Value is shown.
    for (const auto& [name, value] : context->element) {
        if (described.contains(name)) {
            found = value;
            // A separate flag, because a value that is found but empty still counts and stops the
            // search.
            have = true;
            break;
        }
    }
    // The role is used only when nothing describes the element better, and the window's title when
    // there is no role either.
    if (!have) {
        for (const auto& [name, value] : context->element) {
            if (name == QLatin1String("Role")) {
                found = value;
                have = true;
                break;
            }
        }
    }
    if (!have) found = context->windowTitle;
    // Each line feed becomes one space, so the result never exceeds 70 characters; TailLabel then
    // cuts it to the width there is.
    return found.left(70).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QWidget* AskView::header() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    icon_ = new IconBadge;
    layout->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    app_ = inkLabel(QString(), 13, QFont::DemiBold, Theme::Ink::primary());
    titles->addWidget(app_);
    auto* label = new TailLabel;
    label->setFont(Theme::font(11.5));
    setInk(label, Theme::Ink::tertiary());
    label->setAttribute(Qt::WA_TranslucentBackground);
    label_ = label;
    titles->addWidget(label_);
    // The titles take all the spare width, which holds the close button at the right end.
    layout->addLayout(titles, 1);
    layout->addSpacing(8);
    auto* close = new CloseButton;
    connect(close, &QAbstractButton::clicked, this, [this] {
        // Each callback is tested before its call, so a view can be built with some of them empty.
        if (dismiss_) dismiss_();
    });
    layout->addWidget(close, 0, Qt::AlignVCenter);
    row->setFixedWidth(kContentWidth);
    return row;
}

QWidget* AskView::suggestionChips() {
    chips_ = new QWidget;
    auto* layout = new QHBoxLayout(chips_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (int i = 0; i < suggestions().size(); ++i) {
        auto* chip = new Chip(suggestions()[i]);
        // The index is captured by value, so each chip keeps its own after the loop has moved on.
        connect(chip, &QAbstractButton::clicked, this, [this, i] { pick(i); });
        layout->addWidget(chip, 0, Qt::AlignVCenter);
    }
    layout->addStretch();
    chips_->setFixedWidth(kContentWidth);
    return chips_;
}

QWidget* AskView::composer() {
    auto* well = new Well;
    well->setFixedSize(kContentWidth, 40);
    auto* layout = new QHBoxLayout(well);
    layout->setContentsMargins(13, 0, 6, 0);
    layout->setSpacing(8);
    input_ = new QLineEdit;
    input_->setFrame(false);
    input_->setFont(Theme::font(14));
    input_->setAttribute(Qt::WA_TranslucentBackground);
    applyFieldInk(input_);
    // The line edit usually has the focus; the filter sees Escape before the line edit does.
    input_->installEventFilter(this);
    connect(input_, &QLineEdit::returnPressed, this, &AskView::submit);
    layout->addWidget(input_, 1);
    button_ = new RoundButton(this);
    connect(button_, &QAbstractButton::clicked, this, &AskView::pressButton);
    // The button's fill depends on whether there is text, so every edit repaints it.
    connect(input_, &QLineEdit::textChanged, button_, qOverload<>(&QWidget::update));
    layout->addWidget(button_, 0, Qt::AlignVCenter);
    return well;
}

QWidget* AskView::footer() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new KeyCaps({QStringLiteral("↩")}), 0, Qt::AlignVCenter);
    layout->addWidget(inkLabel(tr("preguntar"), 11, QFont::Normal, Theme::Ink::tertiary()));
    layout->addSpacing(6);
    layout->addWidget(new KeyCaps({QStringLiteral("esc")}), 0, Qt::AlignVCenter);
    // Left empty here; syncBusy fills it in, since Escape either stops the answer or closes the
    // bubble.
    escHint_ = inkLabel(QString(), 11, QFont::Normal, Theme::Ink::tertiary());
    layout->addWidget(escHint_);
    layout->addStretch();
    layout->addWidget(new Sparkle, 0, Qt::AlignVCenter);
    layout->addWidget(
        inkLabel(QStringLiteral("Claude Sonnet"), 11, QFont::Medium, Theme::Ink::tertiary()));
    row->setFixedWidth(kContentWidth);
    return row;
}

void AskView::syncContext() {
    const std::optional<Pointed>& context = model_.context();
    // The casts here and below hold because header() creates these widgets as an IconBadge and a
    // TailLabel. Without a context all three parts are emptied.
    static_cast<IconBadge*>(icon_)->setImage(context ? context->icon : QImage());
    app_->setText(context ? context->app : QString());
    static_cast<TailLabel*>(label_)->setFullText(label(context));
}

void AskView::syncTurns() {
    const QList<AskModel::Turn>& turns = model_.turns();
    chips_->setVisible(turns.isEmpty());
    scroll_->setVisible(!turns.isEmpty());
    // The spacing above the conversation is 12, above the chips 14.
    if (auto* gap = cardLayout_->itemAt(1)->spacerItem()) {
        gap->changeSize(0, turns.isEmpty() ? 14 : 12, QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // 14 above the input line; the chips' shadow room is part of it.
    if (auto* gap = cardLayout_->itemAt(4)->spacerItem()) {
        gap->changeSize(0, turns.isEmpty() ? 14 - kChipShadowRoom : 14, QSizePolicy::Fixed,
                        QSizePolicy::Fixed);
    }
    // A layout does not notice a spacer changed in place; without this the old gaps would stay.
    cardLayout_->invalidate();
    input_->setPlaceholderText(turns.isEmpty() ? tr("Pregúntale a Claude sobre esto…")
                                               : tr("Sigue preguntando…"));

    // Blocks are kept while their turns are; only the last one grows.
    bool same = blocks_.size() <= turns.size();
    // Two blocks whose ids match the first two of three turns are kept and one is added. A shorter
    // list or a different id anywhere discards them all, as when a new bubble empties the
    // conversation.
    for (qsizetype i = 0; same && i < blocks_.size(); ++i) same = blocks_[i]->id == turns[i].id;
    auto* column = static_cast<QVBoxLayout*>(turnsColumn_->layout());
    if (!same) {
        // Deleting a widget also takes it out of its layout and its parent.
        for (TurnBlock* block : std::as_const(blocks_)) delete block;
        blocks_.clear();
    }
    // Read after the stale blocks are gone and before new ones are added, for the comparison
    // below. A null id stands for no block, so a first turn counts as a change.
    const QUuid lastIdBefore = blocks_.isEmpty() ? QUuid() : blocks_.last()->id;
    const QString lastBefore = blocks_.isEmpty() ? QString() : blocks_.last()->text;
    while (blocks_.size() < turns.size()) {
        auto* block = new TurnBlock(turns[blocks_.size()]);
        column->addWidget(block);
        // Shown now, not on a later turn, so that it counts in the height.
        block->show();
        blocks_.append(block);
    }
    for (qsizetype i = 0; i < turns.size(); ++i) {
        // Only the last turn can be waiting, and only until its first text arrives.
        const bool thinking = i == turns.size() - 1 && model_.busy() && turns[i].answer.isEmpty();
        blocks_[i]->present(turns[i], thinking);
    }
    if (!turns.isEmpty() &&
        (blocks_.last()->id != lastIdBefore || blocks_.last()->text != lastBefore)) {
        stickToBottom_ = true;
    }
    fitConversation();
}

void AskView::syncBusy() {
    const bool busy = model_.busy();
    escHint_->setText(busy ? tr("detener") : tr("cerrar"));
    button_->setToolTip(busy ? tr("Detener (esc)") : tr("Preguntar (↩)"));
    button_->update();
    // The bubble adds a turn before it sets busy, so the first pass for that turn shows no dots;
    // this second one brings them.
    syncTurns();
}

void AskView::fitConversation() {
    // The scroll area is hidden without turns, so its height does not matter.
    if (blocks_.isEmpty()) return;
    // Heights for a width are kept by each layout until it is invalidated,
    // and a label's new text reaches them only on a later turn.
    for (TurnBlock* block : std::as_const(blocks_)) {
        block->layout()->invalidate();
        block->updateGeometry();
    }
    turnsColumn_->layout()->invalidate();
    const int height = turnsColumn_->heightForWidth(kContentWidth);
    // The area grows with the conversation up to the cap and scrolls beyond it. The lower bound
    // covers a layout that answers -1 because its height does not depend on its width.
    scroll_->setFixedHeight(std::min(std::max(height, 0), conversationCap));
    if (stickToBottom_) {
        QScrollBar* bar = scroll_->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
}

QList<QLabel*> AskView::answerLabels() const {
    QList<QLabel*> out;
    for (TurnBlock* block : blocks_) out.append(block->answer);
    return out;
}

bool AskView::thinking() const {
    // isHidden reports what present() asked for, even while the window itself is not on screen;
    // isVisible would be false then.
    return !blocks_.isEmpty() && !blocks_.last()->dotsBox->isHidden();
}

void AskView::submit() {
    // The text is cleared only when the question was taken, so one refused during an answer is not
    // lost.
    if (send_ && send_(input_->text())) input_->clear();
}

void AskView::pressButton() {
    if (model_.busy()) {
        if (stop_) stop_();
        return;
    }
    submit();
}

void AskView::pick(int index) {
    if (index < 0 || index >= suggestions().size() || !send_) return;
    // The result is not needed: a chip leaves whatever is typed in the input line alone.
    send_(suggestions()[index]);
}

void AskView::escape() {
    // During an answer the first Escape only stops it; another one, once the view is no longer
    // busy, closes the bubble.
    if (model_.busy()) {
        if (stop_) stop_();
    } else if (dismiss_) {
        dismiss_();
    }
}

void AskView::focusInput() {
    input_->setFocus();
}

void AskView::appearNow() {
    // Stopped before the effect is deleted on the next line, because each tick writes to the
    // effect through a bare pointer.
    if (appearing_) appearing_->stop();
    setGraphicsEffect(nullptr);
}

void AskView::keyPressEvent(QKeyEvent* event) {
    // Serves Escape when it reaches the view itself; while the input line has the focus, the event
    // filter takes it first.
    if (event->key() == Qt::Key_Escape) {
        escape();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AskView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == input_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        escape();
        // Ends the key's journey here. Passed on, it could reach keyPressEvent too, and one press
        // would both stop the answer and close the bubble.
        return true;
    }
    if (watched == card_ && event->type() == QEvent::Resize) placeCard();
    return QWidget::eventFilter(watched, event);
}

void AskView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCard();
}

void AskView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeCard();
    input_->setFocus();
    // The effect exists only until the first appearance ends, so showing the view again does not
    // replay it.
    if (graphicsEffect() && appearing_->state() != QAbstractAnimation::Running) appearing_->start();
}

void AskView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // A card flush with the left edge has no margin around it, and a shadow would be cut off
    // there.
    const bool roomForShadow = card_->x() > 0;
    BgGlass{Shape::roundedRect(kCardRadius), Look::shared().palette().accent, roomForShadow}.paint(
        p, QRectF(card_->geometry()));
}

void AskView::placeCard() {
    // The room the panel leaves for the shadow, where a compositor shows it.
    QMargins room(int(40), int(28), int(40), int(56));
    // Before the view sits in a floating panel the fixed margins above apply; afterwards the
    // panel's own do.
    if (const auto* panel = qobject_cast<const FloatingPanel*>(window())) {
        room = panel->shadowMargins();
    }
    card_->move(room.left(), room.top());
    const double height = card_->height();
    if (height != reported_) {
        // Stored before the callback, which may resize the panel and so lead back into this method
        // through resizeEvent. The height then equals the stored one and the chain ends.
        reported_ = height;
        if (resize_) resize_(height);
    }
    // The glass is painted by the view at the card's place, so it must be redrawn when the card
    // moves or grows, even if the view's own size stays the same.
    update();
}

}  // namespace ordivo
