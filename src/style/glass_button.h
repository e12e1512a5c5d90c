#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QPainterPath>
#include <QPushButton>
#include <QString>
#include <optional>

class QVariantAnimation;

namespace ordivo {

// The one button look of the application.
struct GlassButtonStyle {
    bool prominent = false;
};

// What a glass button shows for its state, without pixels.
class GlassButtonBody {
  public:
    static constexpr qreal labelPoints = 13;
    static constexpr qreal horizontalPadding = 14;
    static constexpr qreal minimumHeight = 34;
    static constexpr qreal symbolSpacing = 6;

    explicit GlassButtonBody(GlassButtonStyle style = {}) : style_(style) {}

    GlassButtonStyle style() const { return style_; }
    void setStyle(GlassButtonStyle style) { style_ = style; }

    // Hovering starts only on an enabled button; leaving always ends it.
    void pointerEntered() { hovering_ = enabled_; }
    void pointerLeft() { hovering_ = false; }
    void setPressed(bool pressed) { pressed_ = pressed; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // The hover look; a disabled button never shows it.
    bool hovering() const { return hovering_ && enabled_; }
    bool pressed() const { return pressed_; }
    bool enabled() const { return enabled_; }

    double scale() const { return pressed_ ? 0.96 : 1.0; }
    double opacity() const { return enabled_ ? 1.0 : 0.4; }

    struct Glow {
        double opacity;
        double radius;
    };
    static constexpr Glow restingGlow{0.4, 8};
    static constexpr Glow hoverGlow{0.7, 14};
    // Prominent buttons glow in the palette's glow colour; plain ones do not.
    std::optional<Glow> glow() const;
    // Plain buttons: white fill and border opacities.
    double plainFill() const { return hovering() ? 0.14 : 0.08; }
    double plainBorder() const { return hovering() ? 0.24 : 0.14; }

  private:
    GlassButtonStyle style_;
    bool hovering_ = false;
    bool pressed_ = false;
    bool enabled_ = true;
};

// The glow around a prominent button: a soft shadow of its capsule with no
// offset, blended from the resting glow to the hover glow as the hover look
// comes in. Both glows are blurred once (see PictureCache), so a frame of the
// hover animation costs two copies instead of a blur.
class GlowEffect : public QGraphicsEffect {
    Q_OBJECT
  public:
    struct Glow {
        QColor color;  // with its opacity
        qreal radius = 0;
    };
    using QGraphicsEffect::QGraphicsEffect;

    // `hover` 0..1 is how far the look stands towards `hovering`; `shape` is
    // the outline in the widget's coordinates; `opacity` dims the whole.
    void setGlow(const Glow& resting, const Glow& hovering, double hover, const QPainterPath& shape,
                 double opacity);
    // The glow it shows now, between the two ends.
    QColor color() const;
    qreal blurRadius() const;

  protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

  private:
    Glow resting_, hovering_;
    double hover_ = 0;
    double opacity_ = 1;
    QPainterPath shape_;
};

// A push button drawn by GlassButtonBody: a capsule with a symbol and/or a
// text. Set a menu with QPushButton::setMenu for a menu button; set a help
// text with setToolTip (an icon-only button also takes it as its name for
// accessibility).
class GlassButton : public QPushButton {
    Q_OBJECT
  public:
    explicit GlassButton(GlassButtonStyle style, const QString& text = QString(),
                         const QString& symbol = QString(), QWidget* parent = nullptr);
    ~GlassButton() override;

    GlassButtonStyle glassStyle() const { return body_.style(); }
    void setGlassStyle(GlassButtonStyle style);
    QString symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);
    const GlassButtonBody& body() const { return body_; }
    // The ink of the symbol and the text; primary ink when none.
    std::optional<QColor> labelColor() const { return labelColor_; }
    void setLabelColor(std::optional<QColor> color);
    // Where the symbol and the text stand: centred (the default), or at the
    // left padding, for a button whose right end holds something of its own.
    Qt::Alignment labelAlignment() const { return labelAlignment_; }
    void setLabelAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void animateTo(QVariantAnimation* animation, double target);
    void syncGlow();
    // The capsule as drawn now (smaller while pressed).
    QPainterPath capsulePath() const;
    void syncAccessibleName();

    GlassButtonBody body_;
    QString symbol_;
    std::optional<QColor> labelColor_;
    Qt::Alignment labelAlignment_ = Qt::AlignHCenter;
    double hover_ = 0;  // 0 → 1 as the hover look comes in
    double press_ = 0;  // 0 → 1 as the press look comes in
    QVariantAnimation* hoverAnimation_;
    QVariantAnimation* pressAnimation_;
    GlowEffect* glowEffect_ = nullptr;
};

}  // namespace ordivo
