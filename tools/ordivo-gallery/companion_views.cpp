#include "companion_views.h"

#include <QPainter>
#include <memory>

#include "app/app_state.h"
#include "companions/companion_panel.h"
#include "editor_views.h"
#include "finding/window_grid.h"
#include "finding_views.h"
#include "style/painting.h"

namespace ordivo::gallery {

namespace {

// Together they make a stage 988 wide: 600 of window, 8 of gap and 380 of panel.
constexpr int kHeight = 560, kWindowWidth = 600, kPanelWidth = 380, kGap = 8;

// Gives the grid the windows and pictures of the window grid's own gallery
// sample, so both pictures show the same desktop.
void showSampleWindows(WindowGrid& grid) {
    for (const View& view : findingViews()) {
        if (view.name != QLatin1String("window-grid")) continue;
        // The sample lives for this one pass of the loop, so the items and pictures are copied out
        // of its model before it goes.
        const std::unique_ptr<QWidget> sample(view.make(QStringLiteral("cards")));
        const auto* source = sample->findChild<WindowGrid*>();
        if (!source) return;
        const QList<WindowIndex::Item> items = source->model().items();
        QHash<std::uint32_t, QImage> pictures;
        for (const WindowIndex::Item& item : items) {
            // A window without a preview gets no entry here but still stands in the items.
            if (const std::optional<QImage> picture = source->model().preview(item.id))
                pictures.insert(item.id, *picture);
        }
        grid.setWindows(items, pictures);
    }
}

// A slot's window on the left and its companion's panel on the right, as
// they stand on the desktop. The panel goes before the application state
// it was made with.
class CompanionStage final : public QWidget {
  public:
    explicit CompanionStage(Companion kind) : state_(std::make_unique<AppState>()) {
        setFixedSize(kWindowWidth + kGap + kPanelWidth, kHeight);
        setAttribute(Qt::WA_TranslucentBackground);
        panel_ = new CompanionPanel(*state_, kind, QUuid::createUuid(), this);
        panel_->setGeometry(kWindowWidth + kGap, 0, kPanelWidth, kHeight);
        // The cast gives null for a body that is not a window grid, and such a panel is left as it
        // was made.
        if (auto* grid = qobject_cast<WindowGrid*>(panel_->body())) showSampleWindows(*grid);
    }
    // Members are destroyed before the QWidget base deletes its children. Left to the base, the
    // panel would outlive the state it refers to.
    ~CompanionStage() override { delete panel_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF window(0, 0, kWindowWidth, kHeight);
        p.fillPath(continuousRoundedRect(window, 10), QColor(246, 247, 250));
        p.setClipPath(continuousRoundedRect(window, 10));
        p.fillRect(QRectF(0, 0, kWindowWidth, 40), QColor(226, 229, 236));
        p.fillRect(QRectF(0, 40, 140, kHeight - 40), QColor(232, 235, 241));
        p.setPen(Qt::NoPen);
        const QColor lights[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(lights[i]);
            p.drawEllipse(QPointF(22 + i * 20, 20), 6, 6);
        }
        for (int line = 0; line < 16; ++line) {
            const qreal width = (kWindowWidth - 200) * (0.35 + 0.6 * ((line * 37) % 11) / 10.0);
            p.fillRect(QRectF(164, 70 + line * 28, width, 9), QColor(60, 70, 90, 150));
        }
    }

  private:
    std::unique_ptr<AppState> state_;
    CompanionPanel* panel_;
};

}  // namespace

std::vector<View> companionViews() {
    return {
        {QStringLiteral("companion-panel"),
         QStringLiteral("A companion's panel beside its slot's window: the window grid, the "
                        "captures shelf still empty, notes and tasks"),
         {QStringLiteral("windows"), QStringLiteral("drying"), QStringLiteral("notes"),
          QStringLiteral("tasks")},
         [](const QString& state) -> QWidget* {
             // Done before the stage is made; applications already installed are skipped, so every
             // state can call it.
             installSampleApps();
             // A name that matches none of the tests keeps the window grid.
             Companion kind = Companion::windows;
             if (state == QLatin1String("drying")) kind = Companion::drying;
             if (state == QLatin1String("notes")) kind = Companion::notes;
             if (state == QLatin1String("tasks")) kind = Companion::tasks;
             return new CompanionStage(kind);
         }},
    };
}

}  // namespace ordivo::gallery
