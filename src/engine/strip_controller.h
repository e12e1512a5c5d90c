#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "app/screens.h"
#include "platform/accessibility.h"
#include "platform/geometry.h"
#include "platform/input.h"
#include "platform/main_loop.h"

namespace ordivo {

class AppState;
class FloatingPanel;
class StripArrow;
class StripCurtain;

// The strips' controls around the engine: the arrow buttons at the edges of
// each strip screen, the scroll tap through which Control-Option and a
// scroll over a strip move it (a trackpad gesture under a curtain with a
// rubber band at the ends, a mouse wheel one window per unit), and the
// curtain that covers a strip while it slides. Main thread only.
class StripController {
  public:
    explicit StripController(AppState& state);
    ~StripController();
    StripController(const StripController&) = delete;
    StripController& operator=(const StripController&) = delete;

    // Brings the arrows up to date on the next turn of the main loop; any
    // number of calls within one turn refresh once. Installs the scroll tap.
    void refresh();
    void installScrollTap();

    // Moves a strip from one offset to another behind a curtain; `apply`
    // places the real windows at `to` (at once, behind the curtain). Without
    // the screen-recording permission it only applies.
    void slide(const Screen& screen, const Rect& rect, const QList<AXElement>& wins,
               const QList<double>& widths, double from, double to,
               const std::function<void()>& apply);

    // A window is gone: its picture with it.
    void forgetWindow(const AXElement& window);

    bool curtainShown() const { return curtain_ != nullptr; }
    const StripCurtain* curtain() const { return curtain_.get(); }
    // Counts curtains: each gesture and each slide adds one.
    int generation() const { return generation_; }
    bool gestureUnderWay() const { return gesture_.has_value(); }
    // The picture cache: how many pictures and how many bytes it holds, and
    // the bytes it keeps at most (more only for a single picture, the last):
    // two screenfuls of pictures for each screen that shows a strip, at the
    // scale they are taken at, never more than `largestPictureBudget`; none
    // while no screen shows one.
    int cachedPictures() const { return int(shots_.size()); }
    qsizetype cachedPictureBytes() const { return shotBytes_; }
    qsizetype pictureBudget() const;
    static constexpr qsizetype largestPictureBudget = qsizetype(48) << 20;
    // The arrow of a layout key, -1 left or +1 right; null when none.
    const FloatingPanel* arrow(const QString& layoutKey, int direction) const;

  private:
    struct ArrowPair {
        std::unique_ptr<FloatingPanel> left;
        std::unique_ptr<FloatingPanel> right;
        // The buttons inside them, owned by the panels.
        StripArrow* leftButton = nullptr;
        StripArrow* rightButton = nullptr;
    };
    struct Gesture {
        QUuid slot;
        double offset = 0;
        double max = 0;
    };
    struct Shot {
        QImage image;
        std::uint64_t used = 0;  // for dropping the least recently used
    };
    struct Background {
        QImage image;
        double at = 0;
    };
    using Images = QHash<int, QImage>;

    void refreshNow();
    void placeArrows(ArrowPair& pair, const Screen& screen, const QUuid& slot, double offset,
                     double max);
    std::unique_ptr<FloatingPanel> makeArrow(int direction, StripArrow*& button);
    bool scroll(const InputEvent& event);
    void beginGesture(const QUuid& slot);
    void moveGesture(double dx);
    void endGestureSoon();
    void endGesture();

    void setCurtain(std::shared_ptr<StripCurtain> curtain);
    std::shared_ptr<StripCurtain> showCurtain(const Screen& screen, const Rect& rect,
                                              const QList<AXElement>& wins,
                                              const QList<double>& widths, double offset);
    // Pictures of the tiles `drawn` (indices into `wins`) for `curtain`.
    void refreshShots(const std::shared_ptr<StripCurtain>& curtain, const Screen& screen,
                      const Rect& rect, const QList<AXElement>& wins, const QList<int>& drawn);
    // Fades `curtain` out, then pictures `wins`, the windows shown where the
    // track came to rest, afresh.
    void settle(const std::shared_ptr<StripCurtain>& curtain, int gen,
                const QList<AXElement>& wins);
    // Fades `curtain` out; `then` runs once it is gone.
    void fadeAway(const std::shared_ptr<StripCurtain>& curtain, std::function<void()> then = {});
    // Pictures of the windows at `indices` of `wins`, by their index,
    // through the one capture service; those it could not take are absent.
    void capture(const QList<AXElement>& wins, const QList<int>& indices,
                 std::function<void(const Images&)> done);
    void background(const Screen& screen, const Rect& rect,
                    std::function<void(const QImage&)> done);
    void keepShot(std::uint32_t number, const QImage& image);
    void dropShot(std::uint32_t number);
    // Drops the least recently used pictures until the cache fits `budget`
    // or holds `keep` pictures.
    void fitBudget(qsizetype budget, qsizetype keep);
    // The tiles the strip in `rect` shows anywhere between the track offsets
    // of `reach`, nearest the track at `focus` first, cut where their
    // pictures would pass the budget: a strip may hold hundreds of windows.
    QList<int> tilesDrawn(const QList<double>& widths, const Rect& rect,
                          std::pair<double, double> reach, double focus) const;
    // The windows of `wins` the strip in `rect` shows with the track at
    // `offset`, within the budget.
    QList<AXElement> shownAt(const QList<AXElement>& wins, const QList<double>& widths,
                             const Rect& rect, double offset) const;
    double gap() const;

    AppState& state_;
    std::map<QString, ArrowPair> arrows_;
    std::shared_ptr<StripCurtain> curtain_;
    int generation_ = 0;
    QHash<std::uint32_t, Shot> shots_;
    qsizetype shotBytes_ = 0;
    std::uint64_t uses_ = 0;
    // The window number each pictured window had, to drop its picture.
    QHash<AXElement, std::uint32_t> numbers_;
    QHash<QString, Background> backgrounds_;
    std::unique_ptr<EventTap> tap_;
    std::optional<Gesture> gesture_;
    TimerHandle gestureEnd_;
    double wheelAccum_ = 0;
    bool refreshQueued_ = false;
    // Lets work queued for a later turn see that the controller is gone.
    std::shared_ptr<StripController*> self_;
};

}  // namespace ordivo
