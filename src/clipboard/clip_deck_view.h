#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <optional>

#include "clipboard/clip.h"
#include "clipboard/clip_deck_model.h"
#include "style/tween.h"

class QLineEdit;

namespace ordivo {

// The clip fan's content: a search bar over a fan of cards around the
// selected clip. It reads and changes the model and reports choices through
// its callbacks; it never touches the clipboard or other applications.
// Keys: Left and Right move the selection, Esc closes, Return picks,
// Ctrl+S saves the selected clip to Lumbra and Ctrl+1…9 run its actions.
// A click on a card selects it; a click on the selected card picks it.
class ClipDeckView final : public QWidget {
    Q_OBJECT
  public:
    using Pick = std::function<void(const Clip&)>;
    using Act = std::function<void(const Clip&, const CardAction&)>;
    using Dismiss = std::function<void()>;

    static constexpr int margin = 16;
    static constexpr int stackSpacing = 14;
    static constexpr int barWidth = 380;
    // Between neighbouring cards of the fan.
    static constexpr double degreesPerCard = 7;
    static constexpr double shiftPerCard = 42;
    static constexpr double dropPerCard = 10;
    static constexpr double outerOpacity = 0.4;
    // How far the outer cards of a full fan and the cards' shadows reach
    // past the fan's frame at the sides and below it. A panel gives it as
    // its shadow margins, so that a compositor shows them whole instead of
    // cutting them off at the window's edge.
    static constexpr QMargins cardsRoom{48, 0, 48, 48};

    // `imageDir` is where image clips' pictures are; `side` the cards shown
    // on each side of the selected one.
    ClipDeckView(ClipDeckModel& model, QString imageDir, Pick pick, Act act, Dismiss dismiss,
                 int side, QWidget* parent = nullptr);

    // Where one card of the fan goes, relative to the selected card's resting place.
    struct Placement {
        int position = 0;
        double rotation = 0;  // degrees, clockwise
        QPointF offset;       // y down
        double scale = 1;     // around the card's centre
        double opacity = 1;
        bool selected = false;
    };
    // The cards within `side` of `index`, in drawing order (the selected one
    // last); `shown` is where the fan stands now while it moves to `index`.
    static QList<Placement> placements(qsizetype count, int index, int side, double shown);
    static QList<Placement> placements(qsizetype count, int index, int side) {
        return placements(count, index, side, index);
    }
    // "3 / 17": the selected position (1-based) and the count; "0" without items.
    static QString counter(int index, qsizetype count);
    static QString placeholder();
    static QString emptyText();

    QLineEdit* field() const { return field_; }
    void focusSearch();
    // What the fan stands on now (moves towards the model's index).
    double shownIndex() const { return shown_.value(); }
    // The animation that moves the fan; tests set its time.
    QVariantAnimation& fanMotion() const { return shown_.animation(); }
    // The card at a point of the view (topmost first); none outside them.
    std::optional<int> cardAt(const QPointF& point) const;
    // The transform from a card's own coordinates to the view's.
    QTransform cardTransform(const Placement& placement) const;
    QRectF barRect() const;
    QRectF fanRect() const;
    // The fan's frame inside the view: all of it, less the room its
    // hosting panel leaves around it for the cards.
    QRectF area() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // True when the key was the panel's.
    bool handleKey(QKeyEvent* event);
    void submit();
    void tap(int position);
    void queryEdited(const QString& text);
    void itemsChanged();
    void indexChanged();
    // The field between the bar's symbol and its counter, whose width follows the count.
    void layoutField();
    // The selected card's chip at a point; none elsewhere.
    struct ChipHit;
    std::optional<ChipHit> chipAt(const QPointF& point) const;
    QImage imageOf(const Clip& clip) const;
    const QList<ClipAction>& actionsOf(const Clip& clip) const;
    // The selected clip; none when the index is not a position of the items.
    std::optional<Clip> selectedClip() const;
    void paintBar(QPainter& p) const;
    void paintFan(QPainter& p) const;

    ClipDeckModel& model_;
    QString imageDir_;
    Pick pick_;
    Act act_;
    Dismiss dismiss_;
    int side_;
    QLineEdit* field_;
    // The model's items, read once per change of the model or the history.
    QList<Clip> items_;
    Tween<double> shown_;
    mutable QHash<QString, QImage> images_;
    mutable QHash<QUuid, QList<ClipAction>> actions_;
};

}  // namespace ordivo
