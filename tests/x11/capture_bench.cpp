// How long pictures take on a real X server (run under
// tests/x11/with-xserver.sh; tests/x11/bench.sh runs it with the others):
//
//   ordivo-x11-capture-bench ROUNDS
//
// the whole 1280×800 display read through shared memory and through the
// socket, a 600×400 window's picture, the display composed without one
// window, and a display picture through the capture service (its thread
// and the main loop included). Medians in milliseconds; nothing asserted.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <algorithm>

#include "platform/platform.h"
#include "platform/x11/x11_capture.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

double median(QList<double> v) {
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The median of `rounds` runs of `work` after two unmeasured ones; false
// when a run gave no picture.
bool measure(const QString& what, int rounds, const std::function<QImage()>& work) {
    QList<double> times;
    for (int i = -2; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QImage image = work();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (image.isNull()) {
            QTextStream(stderr) << what << ": no picture\n";
            return false;
        }
        if (i >= 0) times.append(ms);
    }
    QTextStream(stdout) << QStringLiteral("%1: median %2 ms, best %3 ms (%4 rounds)\n")
                               .arg(what)
                               .arg(median(times), 0, 'f', 2)
                               .arg(*std::min_element(times.cbegin(), times.cend()), 0, 'f', 2)
                               .arg(rounds);
    return true;
}

int run(int rounds) {
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    std::unique_ptr<TestClient> big =
        TestClient::start({s("--pattern"), s("--pos"), s("100,100"), s("--size"), s("600x400")});
    std::unique_ptr<TestClient> over =
        TestClient::start({s("--pos"), s("400,300"), s("--size"), s("500x300")});
    std::shared_ptr<x11::Grabber> grabber = x11::Grabber::open();
    if (!big || !over || !grabber) return 1;
    // Let the clients paint.
    waitUntil([] { return false; }, 300);
    const QRect display(0, 0, 1280, 800);
    bool ok = true;
    grabber->useSharedMemory(true);
    ok &= measure(s("display 1280x800, shared memory"), rounds,
                  [&] { return grabber->area(display, {}); });
    ok &= measure(s("window 600x400 with its frame, shared memory"), rounds,
                  [&] { return grabber->window(big->window()); });
    ok &= measure(s("display 1280x800 without one window, shared memory"), rounds,
                  [&] { return grabber->area(display, {over->window()}); });
    grabber->useSharedMemory(false);
    ok &= measure(s("display 1280x800, plain GetImage"), rounds,
                  [&] { return grabber->area(display, {}); });
    ok &= measure(s("window 600x400 with its frame, plain GetImage"), rounds,
                  [&] { return grabber->window(big->window()); });

    ScreenCapture& capture = Platform::current().screenCapture();
    const std::uint32_t main = Platform::current().displays().mainDisplay().value_or(0);
    ok &= measure(s("display 1280x800 through the capture service"), rounds, [&] {
        // A loop of its own that ends with the handler: no polling interval
        // in the figure.
        QImage got;
        QEventLoop loop;
        capture.captureDisplay(main, Rect(0, 0, 1280, 800), QSize(1280, 800), {},
                               [&](const QImage& image) {
                                   got = image;
                                   loop.quit();
                               });
        loop.exec();
        return got;
    });
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace ordivo::x11test

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    using namespace ordivo;
    RealPlatform platform;
    PlatformScope scope(platform);
    if (platform.desktopBackend() != QStringLiteral("x11")) {
        QTextStream(stderr) << "ordivo-x11-capture-bench: " << platform.desktopUnavailableReason()
                            << "\n";
        return 1;
    }
    const int rounds = QApplication::arguments().value(1).toInt();
    if (rounds <= 0) {
        QTextStream(stderr) << "usage: ordivo-x11-capture-bench ROUNDS\n";
        return 2;
    }
    return x11test::run(rounds);
}
