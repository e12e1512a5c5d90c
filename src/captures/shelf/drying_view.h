#pragma once

#include <QWidget>
#include <functional>

#include "style/tween.h"

class QLabel;
class QStackedLayout;

namespace ordivo {

class ArrivalsView;
class CaptureIndex;
class Captures;
class GlassButton;
class GlassSegmented;
class HeaderButton;
class SearchField;
class TileGrid;

// A warning card of the shelf: a wrapped line over a full-width button, on a
// tinted card.
class ShelfNotice final : public QWidget {
    Q_OBJECT
  public:
    ShelfNotice(const QString& text, const QString& button, const QString& symbol,
                std::function<QColor()> tint, std::function<void()> action,
                QWidget* parent = nullptr);
    GlassButton* button() const { return button_; }
    QString text() const;
    // Shows or hides the card, folding it open or shut on the snappy motion
    // when `animated`.
    void setShown(bool shown, bool animated);
    const Tween<double>& reveal() const { return reveal_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLabel* label_;
    GlassButton* button_;
    std::function<QColor()> tint_;
    Tween<double> reveal_;
};

// The captures companion's body: the tab control over the captures tab (the
// notices, the search over the recognised text, the grid of captures) or
// the downloads tab. The tab is the "dryingTab" setting, shared by every
// such panel.
class DryingView final : public QWidget {
    Q_OBJECT
  public:
    explicit DryingView(QWidget* parent = nullptr);
    // Over other controllers than the current context's (a gallery sample).
    DryingView(Captures& captures, CaptureIndex& index, QWidget* parent = nullptr);

    GlassSegmented* tabs() const { return tabs_; }
    bool showsDownloads() const;
    ArrivalsView* arrivals() const { return arrivals_; }
    ShelfNotice* pendalmarNotice() const { return pendalmar_; }
    ShelfNotice* takeoverNotice() const { return takeover_; }
    SearchField* search() const { return search_; }
    QLabel* readingLine() const { return reading_; }
    TileGrid* grid() const { return grid_; }
    // What fills the rest of the captures tab: the grid, "no match" or the empty state.
    QWidget* shown() const;
    // The notices in the order they stand, visible ones only.
    QList<ShelfNotice*> visibleNotices() const;
    QStringList filtered() const;

  private:
    void applyTab();
    // `takeoverChanged`: the system location was taken over or given back
    // just now, which the takeover notice shows with a motion.
    void refresh(bool takeoverChanged = false);

    Captures& captures_;
    CaptureIndex& index_;
    GlassSegmented* tabs_;
    QWidget* capturesTab_;
    ArrivalsView* arrivals_ = nullptr;
    ShelfNotice* pendalmar_;
    ShelfNotice* takeover_;
    SearchField* search_;
    QLabel* reading_;
    TileGrid* grid_;
    QLabel* noMatch_;
    QWidget* empty_;
    QStackedLayout* stack_;
};

// The captures companion's header buttons: bring the Desktop's captures,
// copy Pendalmar's, open the captures folder.
class DryingActions final : public QWidget {
    Q_OBJECT
  public:
    explicit DryingActions(QWidget* parent = nullptr);
    QList<HeaderButton*> buttons() const;

  private:
    void rebuild();
};

}  // namespace ordivo
