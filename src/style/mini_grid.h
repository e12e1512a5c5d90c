#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>
#include <vector>

#include "platform/geometry.h"

class QVariantAnimation;

namespace ordivo {

// A miniature drawing of a screen layout: one rounded tile per slot,
// accent-filled where the slot has applications.
class MiniGrid : public QWidget {
    Q_OBJECT
  public:
    struct Slot {
        QString id;  // identifies the slot across changes, so it moves
        Rect rect;   // fractions of the screen, origin top left
        bool hasApps = false;
        friend bool operator==(const Slot&, const Slot&) = default;
    };

    static constexpr qreal backdropRadius = 6;
    static constexpr qreal tileRadius = 3.5;
    static constexpr qreal inset = 2;

    explicit MiniGrid(QWidget* parent = nullptr);

    const std::vector<Slot>& slots() const { return slots_; }
    // A change of the list glides the tiles to their new places.
    void setSlots(std::vector<Slot> slots);

    // The tile of a slot in a grid of size W × H: its rectangle scaled and
    // inset by 2 on each side, no side shorter than 1.
    static QRectF tileRect(const Rect& fraction, QSizeF size);
    // "Grid con %lld casillas".
    static QString accessibleLabel(qsizetype count);

    QSize sizeHint() const override { return QSize(96, 60); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Rect shownRect(size_t index) const;

    std::vector<Slot> slots_;
    std::vector<Rect> from_;  // where each slot's tile starts its glide
    double progress_ = 1;
    QVariantAnimation* animation_;
};

}  // namespace ordivo
