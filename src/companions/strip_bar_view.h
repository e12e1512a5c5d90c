#pragma once

#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>

#include "companions/bar_painting.h"
#include "companions/tab_bar_model.h"
#include "style/tween.h"

class QScrollArea;

namespace ordivo {

class HeaderButton;

// What a strip bar shows and where its actions go.
struct StripContent {
    QList<StripBarItem> items;
    QSet<int> visible;  // the indexes of the windows on screen
    int focused = 0;
    bool expanded = false;
    std::function<void(int)> focus;  // an item's index
    std::function<void(int)> step;   // -1 or +1
    std::function<void()> cycleWidth;
    std::function<void(bool)> hover;
};

class StripChip;

// The bar over a strip slot. Collapsed it is a minimap of the strip, one
// capsule per window as wide as its share of the row; expanded it is a row
// of controls: previous, the windows' chips, next, and the width button.
class StripBarView : public HoverSurface {
    Q_OBJECT
  public:
    explicit StripBarView(StripContent content, QWidget* parent = nullptr);
    void setContent(StripContent content);
    const StripContent& content() const { return content_; }

    // The expanded row's parts, for tests and the gallery.
    HeaderButton* previousButton() const { return previous_; }
    HeaderButton* nextButton() const { return next_; }
    QWidget* widthButton() const { return width_; }
    QList<StripChip*> chips() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    std::function<void(bool)> hoverAction() const override { return content_.hover; }

  private:
    void buildRow();
    void fillChips();
    QRectF rowRect() const;

    StripContent content_;
    QWidget* row_ = nullptr;
    HeaderButton* previous_ = nullptr;
    HeaderButton* next_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* chipRow_ = nullptr;
    QList<StripChip*> chips_;
    QWidget* width_ = nullptr;
    Tween<double> open_;
};

// One window of the expanded strip bar: its icon, its title and, for a
// window on screen that is not focused, a dot. A click focuses the window.
class StripChip : public QWidget {
    Q_OBJECT
  public:
    static constexpr double height = 32;
    static constexpr double maxLabel = 160;

    StripChip(const StripBarItem& item, bool focused, bool dot, std::function<void()> action,
              QWidget* parent = nullptr);
    QString label() const { return barLabel(item_.bundle, item_.title); }
    bool focused() const { return focused_; }
    bool hasDot() const { return dot_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    double labelWidth() const;
    StripBarItem item_;
    bool focused_;
    bool dot_;
    std::function<void()> action_;
};

}  // namespace ordivo
