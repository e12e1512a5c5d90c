#pragma once

#include <QImage>
#include <QWidget>

class QGraphicsDropShadowEffect;

namespace ordivo {

// The application's own icon, with a glow below it in the accent colour.
// Decorative: it has no name for accessibility and never takes focus.
class OrdivoIcon : public QWidget {
    Q_OBJECT
  public:
    explicit OrdivoIcon(qreal size, QWidget* parent = nullptr);

    qreal iconSize() const { return size_; }
    // The artwork at exactly size × size logical pixels; a null image when
    // the artwork cannot be read.
    static QImage artwork(qreal size, qreal devicePixelRatio = 1);
    // How many times the artwork was decoded (once per pixel size).
    static int decodeCount();

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void syncShadow();

    qreal size_;
    QGraphicsDropShadowEffect* shadow_;
};

}  // namespace ordivo
