#pragma once

#include <QIcon>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

class QPainter;

namespace ordivo {

// A glass capsule holding the icons of up to six applications, as a slot's
// tile and the settings' slot rows show them. A bundle listed twice shows
// twice.
class AppIconRow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int maxIcons = 6;
    static constexpr qreal spacing = 6;
    static constexpr qreal marginX = 10;
    static constexpr qreal marginY = 6;

    AppIconRow(const QStringList& bundles, qreal size, QWidget* parent = nullptr);

    const QList<QIcon>& icons() const { return icons_; }

    // The icons of the first six bundles.
    static QList<QIcon> iconsFor(const QStringList& bundles);
    // The capsule around `count` icons of that edge length.
    static QSizeF sizeFor(qsizetype count, qreal size);
    // Draws the capsule and the icons in `rect` (of `sizeFor`'s size).
    static void paint(QPainter& painter, const QRectF& rect, const QList<QIcon>& icons, qreal size);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QList<QIcon> icons_;
    qreal size_;
};

}  // namespace ordivo
