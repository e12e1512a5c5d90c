#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

#include "engine/window_index.h"

namespace ordivo {

class FileIcons;

// One window as a card: its picture (or its application's icon while it has
// none), its title and where it is. Tells when the pointer enters it and
// when it is clicked.
class WindowCard : public QWidget {
    Q_OBJECT
  public:
    static constexpr qreal padding = 8;
    static constexpr qreal spacing = 6;
    static constexpr qreal pictureAspect = 1.6;  // width : height
    static constexpr qreal radius = 14;

    // `icons` gives the application icons and must outlive the card.
    WindowCard(FileIcons& icons, QWidget* parent = nullptr);

    void setItem(const WindowIndex::Item& item);
    void setPreview(const std::optional<QImage>& preview);
    void setSelected(bool selected);
    const WindowIndex::Item& item() const { return item_; }
    bool selected() const { return selected_; }

    // The line under the title: the application, and the place when known.
    static QString subtitle(const WindowIndex::Item& item);
    // "<title>, <application>": how the card reads to assistive technology.
    static QString accessibleLabel(const WindowIndex::Item& item);
    // The card's height at a width.
    static int heightFor(qreal width);
    // Where the picture lies in a card of that size.
    static QRectF pictureRect(const QSizeF& card);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return heightFor(width); }
    QSize sizeHint() const override { return QSize(200, heightFor(200)); }

  Q_SIGNALS:
    void entered();
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void paintPicture(QPainter& painter, const QRectF& area);
    void paintTexts(QPainter& painter, qreal top);

    FileIcons& icons_;
    WindowIndex::Item item_;
    std::optional<QImage> preview_;
    bool selected_ = false;
    bool pressed_ = false;
};

}  // namespace ordivo
