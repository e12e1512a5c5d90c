#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "companions/bar_painting.h"
#include "companions/header_button.h"
#include "companions/tab_bar_model.h"
#include "style/tween.h"

namespace ordivo {

// The round icon button of the terminal header: the same button the panel
// headers use.
using HeaderIcon = HeaderButton;

// What a tab bar shows and where its actions go.
struct TabsContent {
    QList<BarTab> tabs;
    std::optional<int> active;  // the id of the slot's active tab
    bool expanded = false;
    std::function<void(int)> select;     // a tab's id
    std::function<void(int, int)> move;  // the dragged tab's id, the id at the drop place
    std::function<void(bool)> hover;     // the pointer entered (true) or left the bar
};

class TabBarView;

// The bar over a slot that stacks several windows. Collapsed it is a row of
// thin capsules, the active one lit; expanded it is a row of pills. The
// whole bar reports the pointer coming and going, also between capsules.
class CompactTabsView : public HoverSurface {
    Q_OBJECT
  public:
    explicit CompactTabsView(TabsContent content, QWidget* parent = nullptr);

    // New content from a refresh; the faces animate to it.
    void setContent(TabsContent content);
    const TabsContent& content() const { return content_; }
    TabBarView* pills() const { return pills_; }
    // The tooltip: the tab count while collapsed, nothing while expanded.
    static QString tooltip(int tabs, bool expanded);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    std::function<void(bool)> hoverAction() const override { return content_.hover; }

  private:
    void placePills();

    TabsContent content_;
    TabBarView* pills_;
    Tween<double> open_;  // 0 collapsed → 1 expanded (the pills fade in)
};

class TabPill;

// The expanded face: one pill per tab, equal widths up to 240 points; a
// click selects, a sideways drag reorders.
class TabBarView : public QWidget {
    Q_OBJECT
  public:
    static constexpr double dragStart = 5;

    explicit TabBarView(QWidget* parent = nullptr);
    // Where the pills stand in the view, the whole view until set; the rest
    // is room for what the pills cast around themselves.
    void setArea(const QRectF& area);
    QRectF area() const { return area_.value_or(QRectF(rect())); }
    void setTabs(const QList<BarTab>& tabs, std::optional<int> active);
    void setActions(std::function<void(int)> select, std::function<void(int, int)> move);

    double pillWidth() const;
    const QList<TabPill*>& pillWidgets() const { return pills_; }
    std::optional<int> dragging() const { return dragging_; }

    // From the pills' mouse handling.
    void pressed(TabPill* pill, double globalX);
    void dragged(TabPill* pill, double globalX);
    void released(TabPill* pill, double globalX);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void layoutPills();

    QList<BarTab> tabs_;
    std::optional<int> active_;
    std::function<void(int)> select_;
    std::function<void(int, int)> move_;
    QList<TabPill*> pills_;
    std::optional<QRectF> area_;
    std::optional<int> dragging_;
    std::optional<int> sliding_;  // the position of a pill sliding back after a drag
    double grabStart_ = 0;
    Tween<double> dragX_;
};

// One pill: the application's icon and the window's title on glass, lit
// with the accent when it is the active tab.
class TabPill : public QWidget {
    Q_OBJECT
  public:
    TabPill(const BarTab& tab, TabBarView* bar);
    void setTab(const BarTab& tab);
    const BarTab& tab() const { return tab_; }
    void setActive(bool active);
    bool isActive() const { return active_; }
    void setLifted(bool lifted);
    bool lifted() const { return lifted_; }
    QString label() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    TabBarView* bar_;
    BarTab tab_;
    bool active_ = false;
    bool lifted_ = false;
    Tween<double> hover_;
};

}  // namespace ordivo
