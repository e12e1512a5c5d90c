/*
 * Draws the coach's round face and builds the header and labels that go with it. A mood is a
 * string that selects an image from the resources; changing it starts an animation whose value
 * drives each repaint, with the old and new faces painted over one another. The header holds a
 * face and an elided subtitle and passes changes on to them. Header and speech share one styling
 * function for their type and colour.
 */
#include "focus/rambel.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "style/backgrounds.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

// The faces are compiled into the program, under ":/Rambel".
std::optional<QString> findDirectory() {
    const QString dir = QStringLiteral(":/Rambel");
    if (QDir(dir).exists()) return dir;
    return std::nullopt;
}

// The close button: an "xmark" on a round well.
class CloseButton final : public QToolButton {
  public:
    explicit CloseButton(QWidget* parent) : QToolButton(parent) {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QObject::tr("Cerrar (esc)"));
        setAccessibleName(QObject::tr("Cerrar"));
    }

  protected:
    // The base class is not called, so the style's usual button frame does not appear.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BgWell{12}.paint(p, QRectF(rect()));
        Symbols::paint(p, QRectF(rect()), QStringLiteral("xmark"), 10, Theme::Ink::secondary());
    }
};

}  // namespace

void styleLabel(QLabel* label, double points, QFont::Weight weight, const QColor& ink) {
    label->setFont(Theme::font(points, weight));
    // Works on a copy of the label's palette and replaces one role, which leaves its other colours
    // as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
}

QLabel* focusLabel(const QString& text, double points, QFont::Weight weight, const QColor& ink,
                   bool wraps) {
    auto* label = new QLabel(text);
    // QLabel by default guesses whether a text is rich text. With the format fixed, markup typed
    // into a task or a distraction's name shows as written.
    label->setTextFormat(Qt::PlainText);
    styleLabel(label, points, weight, ink);
    label->setWordWrap(wraps);
    return label;
}

RambelFace::RambelFace(const QString& mood, double size, QWidget* parent)
    : QWidget(parent), mood_(mood), size_(size) {
    // Room for the shadow below the circle.
    setFixedSize(int(size_) + 12, int(size_) + 12);
}

std::optional<QString> RambelFace::directory() {
    // A missing folder is remembered as well and not looked for again.
    static const std::optional<QString> found = findDirectory();
    return found;
}

QImage RambelFace::image(const QString& mood) {
    const std::optional<QString> dir = directory();
    if (!dir) return {};
    return QImage(*dir + QStringLiteral("/face-") + mood + QStringLiteral(".png"));
}

QSize RambelFace::sizeHint() const {
    return size();
}

// The mood itself changes at once and only the picture lags behind: mood() returns the new name
// while the fade is still running. Setting the current mood again does nothing, so it starts no
// fade.
void RambelFace::setMood(const QString& mood) {
    if (mood == mood_) return;
    leaving_ = mood_;
    mood_ = mood;
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    Theme::Motion::snappy().apply(*fade);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        entering_ = value.toDouble();
        update();
    });
    // An empty leaving_ tells paintEvent() that there is no old face left to draw.
    connect(fade, &QVariantAnimation::finished, this, [this] { leaving_.clear(); });
    // Set before the start, so that the fade begins with the old face in full and the new one
    // transparent.
    entering_ = 0;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void RambelFace::paintFace(QPainter& p, const QRectF& box, const QString& mood, double opacity,
                           double scale) const {
    p.save();
    p.setOpacity(opacity);
    // Moving the origin to the centre and back makes the face scale around its middle. Without
    // this it would drift towards the widget's top left corner as it shrinks.
    p.translate(box.center());
    p.scale(scale, scale);
    p.translate(-box.center());
    QPainterPath circle;
    circle.addEllipse(box);
    // The shadow: black at 35 %, 2 pt down, softened by a few rings.
    for (int ring = 5; ring >= 1; --ring) {
        p.setPen(Qt::NoPen);
        // Five discs at 0.07 each overlap. They reach 0.5 to 2.5 beyond the circle, so the
        // outermost edge gets one layer and the middle all five, which makes the edge soft.
        p.setBrush(Theme::black(0.35 / 5));
        p.drawEllipse(
            box.translated(0, 2).adjusted(-ring * 0.5, -ring * 0.5, ring * 0.5, ring * 0.5));
    }
    // Clipping starts only now, because the shadow lies partly outside the circle.
    p.setClipPath(circle);
    const QImage face = image(mood);
    if (!face.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(box, face);
    } else {
        // Without an image for the mood, a dark disc with a paw symbol stands in, sized in
        // proportion to the face.
        p.fillPath(circle, QColor(32, 28, 24));
        p.fillPath(circle, Theme::white(0.08));
        Symbols::paint(p, box, QStringLiteral("pawprint.fill"), 0.42 * size_, Theme::warning());
    }
    p.setClipping(false);
    p.setPen(QPen(Theme::white(0.18), 1));
    p.setBrush(Qt::NoBrush);
    // Inset by half the pen's width, so that the outline of width 1 stays inside the box.
    p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

void RambelFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Of the 12 extra units, 6 go to each side, 4 above and 8 below, where the shadow reaches 2 +
    // 2.5 = 4.5 past the circle.
    const QRectF box(6, 4, size_, size_);
    if (!leaving_.isEmpty()) paintFace(p, box, leaving_, 1 - entering_, 1);
    // Halfway through a fade both faces have opacity 0.5 and the new one is at 0.85 + 0.075 =
    // 0.925 of its size. At rest entering_ is 1, which gives full opacity and size.
    paintFace(p, box, mood_, entering_, 0.85 + 0.15 * entering_);
}

RambelHeader::RambelHeader(const QString& mood, const QString& subtitle,
                           std::function<void()> close, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12 - 6);  // the face keeps 6 of its own for the shadow
    face_ = new RambelFace(mood, 44, this);
    row->addWidget(face_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    column->addStretch();
    column->addWidget(
        focusLabel(QStringLiteral("Rambel"), 14, QFont::DemiBold, Theme::Ink::primary()));
    subtitle_ = new FocusParts::ElidedLabel;
    styleLabel(subtitle_, 11.5, QFont::Normal, Theme::Ink::tertiary());
    subtitle_->setFullText(subtitle);
    column->addWidget(subtitle_);
    column->addStretch();
    row->addLayout(column, 1);
    row->addSpacing(8);
    // An empty function means no button, and closeButton() then returns null.
    if (close) {
        auto* button = new CloseButton(this);
        connect(button, &QAbstractButton::clicked, this, [close] { close(); });
        row->addWidget(button, 0, Qt::AlignVCenter);
        close_ = button;
    }
}

void RambelHeader::setMood(const QString& mood) {
    face_->setMood(mood);
}

void RambelHeader::setSubtitle(const QString& subtitle) {
    subtitle_->setFullText(subtitle);
}

void RambelHeader::setSubtitleLines(int lines) {
    subtitle_->setMaxLines(lines);
}

QString RambelHeader::subtitle() const {
    return subtitle_->fullText();
}

QString RambelHeader::shownSubtitle() const {
    return subtitle_->text();
}

RambelSays::RambelSays(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    styleLabel(this, 14.5, QFont::Medium, Theme::Ink::primary());
}

}  // namespace ordivo
