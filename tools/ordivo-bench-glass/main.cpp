// ordivo-bench-glass: what painting the glass look costs the main thread.
// See README.md.
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextStream>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/sim/sim_platform.h"
#include "style/backgrounds.h"
#include "style/glass_button.h"
#include "style/look.h"
#include "style/theme.h"

using namespace ordivo;

namespace {

// Room around the glass for its shadows.
constexpr int kSide = 32, kTop = 12, kBottom = 52;

// A glass surface with room for its shadow, holding whatever is laid in it.
class Glass : public QWidget {
  public:
    Glass(Shape shape, QSize glass) : shape_(shape) {
        Look::shared().watch(this);
        setFixedSize(glass + QSize(2 * kSide, kTop + kBottom));
    }

    // How long each of its paint events took, in milliseconds.
    std::vector<double> paints;

  protected:
    void paintEvent(QPaintEvent*) override {
        QElapsedTimer timer;
        timer.start();
        paintGlass();
        paints.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

  private:
    void paintGlass() {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF glass = QRectF(rect()).adjusted(kSide, kTop, -kSide, -kBottom);
        BgGlass{shape_, Look::shared().palette().accent, true}.paint(p, glass, [&] {
            p.setFont(Theme::font(13, QFont::DemiBold));
            p.setPen(Theme::Ink::primary());
            p.drawText(glass.adjusted(20, 14, -20, -14), Qt::AlignLeft | Qt::AlignTop,
                       QStringLiteral("Monitor integrado"));
        });
    }

    Shape shape_;
};

struct Figures {
    double first = 0;
    double median = 0;  // steadier than the mean on a busy machine
    double mean = 0;
    double worst = 0;
};

double millisecondsOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// `frames` calls of `paint`, each after `between`; `first` is the paint
// that showing the surface made, when nothing was cached yet.
Figures measure(double first, int frames, const std::function<void()>& paint,
                const std::function<void(int)>& between = {}) {
    Figures f;
    f.first = first;
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        if (between) between(i);
        times.push_back(millisecondsOf(paint));
    }
    if (times.empty()) return f;
    for (double ms : times) f.mean += ms / double(times.size());
    std::sort(times.begin(), times.end());
    f.median = times[times.size() / 2];
    f.worst = times.back();
    return f;
}

void report(QTextStream& out, const QString& what, const Figures& f) {
    out << QStringLiteral("%1  first %2 ms  repaint median %3 ms  mean %4 ms  worst %5 ms\n")
               .arg(what, -34)
               .arg(f.first, 7, 'f', 2)
               .arg(f.median, 7, 'f', 2)
               .arg(f.mean, 7, 'f', 2)
               .arg(f.worst, 7, 'f', 2);
    out.flush();
}

// Shows the widget and waits until the window system lets it paint.
void showExposed(QWidget* widget) {
    widget->show();
    QElapsedTimer clock;
    clock.start();
    while (!(widget->windowHandle() && widget->windowHandle()->isExposed()) &&
           clock.elapsed() < 5000) {
        QCoreApplication::processEvents();
    }
    // Whatever the first show queued is painted now, outside the figures.
    QCoreApplication::processEvents();
}

void enter(QWidget* widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    QEnterEvent event(centre, widget->mapToGlobal(centre), widget->mapToGlobal(centre));
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// The pointer goes in and out of the button; every frame the hover
// animation has moved on (it runs on Qt's animation timer) and the button's
// region is painted again, glass below it included.
Figures hoverFrames(QWidget* button, int frames) {
    // Painted once at rest first, so the figures are those of the animation.
    const double first = millisecondsOf([button] { button->repaint(); });
    QElapsedTimer clock;
    clock.start();
    bool inside = false;
    return measure(
        first, frames, [button] { button->repaint(); },
        [&](int i) {
            if (i % 30 == 0) {
                inside = !inside;
                inside ? enter(button) : leave(button);
            }
            // About one frame of a 60 Hz display for the animation to move.
            const qint64 until = clock.elapsed() + 16;
            while (clock.elapsed() < until) QCoreApplication::processEvents();
        });
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Measures what painting the glass costs."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("frames"), QStringLiteral("Repaints to measure."),
                      QStringLiteral("n"), QStringLiteral("120")});
    parser.process(app);
    const int frames = std::max(1, parser.value(QStringLiteral("frames")).toInt());

    sim::SimPlatform platform;
    QTextStream out(stdout);

    Glass panel(Shape::roundedRect(22), QSize(600, 400));
    showExposed(&panel);
    out << QStringLiteral("device pixel ratio %1, %2 repaints each\n")
               .arg(panel.devicePixelRatioF())
               .arg(frames);
    report(out, QStringLiteral("glass panel 600x400, whole"),
           measure(panel.paints.front(), frames, [&panel] { panel.repaint(); }));

    Glass bar(Shape::capsule(), QSize(560, 54));
    auto* row = new QHBoxLayout(&bar);
    row->setContentsMargins(kSide + 12, kTop + 10, kSide + 12, kBottom + 10);
    row->setSpacing(6);
    std::vector<GlassButton*> buttons;
    buttons.push_back(
        new GlassButton({false}, QStringLiteral("Plantilla"), QStringLiteral("rectangle.3.group")));
    for (const char* symbol : {"rectangle.split.2x1", "rectangle.split.1x2", "xmark"})
        buttons.push_back(new GlassButton({false}, {}, QString::fromLatin1(symbol)));
    buttons.push_back(
        new GlassButton({true}, QStringLiteral("Listo"), QStringLiteral("checkmark")));
    for (GlassButton* b : buttons) row->addWidget(b);
    row->addStretch();
    showExposed(&bar);
    report(out, QStringLiteral("toolbar, whole"),
           measure(bar.paints.front(), frames, [&bar] { bar.repaint(); }));
    report(out, QStringLiteral("toolbar, plain button hovering"),
           hoverFrames(buttons.front(), frames));
    report(out, QStringLiteral("toolbar, prominent button hovering"),
           hoverFrames(buttons.back(), frames));
    return 0;
}
