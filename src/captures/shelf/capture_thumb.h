#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "captures/shelf/capture_card.h"
#include "captures/shelf/thumbnails.h"
#include "style/hover_button.h"
#include "style/tween.h"

class QVariantAnimation;

namespace ordivo {

class GlassMenu;

// The picture area of the shelf's tiles: a faint fill, the thumbnail (or the
// file type's icon, or a spinner while it is made) clipped to the rounded
// shape, and the stroke that turns into the accent gradient under the pointer.
class ThumbPicture {
  public:
    static constexpr qreal radius = 12;

    ThumbPicture(QWidget* owner, bool fill);
    const std::optional<Thumbnails::Picture>& picture() const { return picture_; }
    void setPicture(std::optional<Thumbnails::Picture> picture);
    // Asks for the picture of `path` made for `key`; a picture already shown
    // stays until the new one comes.
    void load(const QString& path, const QString& key);
    const QString& key() const { return key_; }
    void paint(QPainter& painter, const QRectF& area, double hover) const;

  private:
    QWidget* owner_;
    bool fill_;  // scaled to fill the area, else to fit inside a margin
    QString key_;
    std::optional<Thumbnails::Picture> picture_;
    QVariantAnimation* spin_;
};

// A toolbar button of a capture tile: a symbol in a 24 × 22 frame that turns
// into a check or a cross while its result mark shows.
class ThumbButton final : public HoverButton {
    Q_OBJECT
  public:
    ThumbButton(const QString& symbol, const QString& help, std::function<void()> action,
                QWidget* parent = nullptr);
    const QString& symbol() const { return symbol_; }
    // The symbol drawn now, after the mark.
    QString shown() const;
    void setFlash(const std::optional<CaptureCard::Flash>& flash);
    QSize sizeHint() const override { return QSize(24, 22); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString symbol_;
    std::optional<CaptureCard::Flash> flash_;
};

// What the shelf's tiles share: a hover amount that runs on the snappy
// motion while the pointer is over the tile, a double click that opens the
// file with its application, and a drag that offers the file itself.
class FileTile : public QWidget {
    Q_OBJECT
  public:
    FileTile(const QString& path, QWidget* parent);

    const QString& filePath() const { return path_; }
    bool hovered() const { return hovered_; }
    virtual void setHovered(bool hovered);
    // 0 → 1 as the hover look comes in.
    const Tween<double>& hover() const { return hover_; }
    void open() const;

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    QString path_;
    bool hovered_ = false;
    Tween<double> hover_;
    QPoint pressAt_;
};

// One capture of the shelf: its picture, the suggested-name chip, and under
// the pointer a glass toolbar with the capture tools. A secondary click
// opens the context menu.
class CaptureThumb final : public FileTile {
    Q_OBJECT
  public:
    static constexpr int pictureHeight = 96;

    explicit CaptureThumb(const QString& path, QWidget* parent = nullptr);
    CaptureThumb(const QString& path, Captures& captures, CaptureIndex& index,
                 QWidget* parent = nullptr);

    CaptureCard& card() { return card_; }
    const ThumbPicture& picture() const { return picture_; }
    void setHovered(bool hovered) override;
    QWidget* toolbar() const { return toolbar_; }
    QList<ThumbButton*> buttons() const;
    // The chip's button; null while no name is suggested or asked for.
    HoverButton* chip() const { return chip_; }
    // A menu of the given entries, as the context menu and "Más" show them.
    GlassMenu* makeMenu(const std::vector<CaptureCard::Entry>& entries);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void buildToolbar();
    void updateChip();
    void fitToolbar();
    void place();
    void reload();

    CaptureCard card_;
    ThumbPicture picture_;
    QWidget* toolbar_ = nullptr;
    HoverButton* chip_ = nullptr;
};

}  // namespace ordivo
