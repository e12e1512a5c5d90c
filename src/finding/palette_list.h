#pragma once

#include <QAbstractScrollArea>

#include "finding/file_icons.h"
#include "finding/palette_row.h"
#include "style/tween.h"

namespace ordivo {

class PaletteViewModel;

// The palette's scrolling list. Only the rows in sight are drawn, so a long
// list costs nothing until it scrolls. The selection's highlight glides to
// the selected row, and the list scrolls just enough to keep it in sight.
class PaletteList : public QAbstractScrollArea {
    Q_OBJECT
  public:
    static constexpr qreal rowSpacing = 4;
    static constexpr qreal emptyTop = 20;

    explicit PaletteList(PaletteViewModel& model, QWidget* parent = nullptr);

    // The entries changed: lay the rows out again, highlight at once.
    void reload();
    // The selection moved: glide and scroll to it.
    void selectionMoved();

    // A row's rectangle in the viewport, as scrolled now.
    QRectF rowRect(int row) const;
    // The row under a viewport point; -1 for none.
    int rowAt(QPointF point) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    static qreal rowTop(int row) { return row * (PaletteRow::height + rowSpacing); }
    void updateRange();
    // Scrolls the least that shows the row.
    void scrollTo(int row, bool animated);
    void paintEmpty(QPainter& painter);

    PaletteViewModel& model_;
    FileIcons icons_;
    Tween<double> highlight_;  // the highlight's top, in content coordinates
    Tween<double> scroll_;
    int hovered_ = -1;
    int pressed_ = -1;
};

}  // namespace ordivo
