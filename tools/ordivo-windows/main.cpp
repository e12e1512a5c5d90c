// ordivo-windows [--png FILE] [--window NUMBER]: the window catalog on the
// X11 desktop it runs on. Prints the other applications' windows front to
// back, one a line (window number, pid, application, «title», place); with
// --png writes the catalog's picture of the front-most window, or of window
// NUMBER (decimal or 0x-hex), to FILE. Exits 1 when the desktop cannot be
// driven or the picture cannot be taken.
#include <QApplication>
#include <QEventLoop>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <optional>

#include "app/app_state.h"
#include "app/screens.h"
#include "finding/window_catalog.h"
#include "platform/platform.h"

using namespace ordivo;

namespace {

// How long to wait for the window manager, the list and a picture.
constexpr int kPatienceMs = 10000;

// Turns the event loop until `done` holds or the patience runs out.
bool waitFor(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(kPatienceMs, &loop, &QEventLoop::quit);
    poll.start(10);
    if (!done()) loop.exec();
    return done();
}

QString describe(const WindowIndex::Item& item) {
    return QStringLiteral("0x%1  %2  %3  «%4»  %5")
        .arg(item.id, 8, 16, QLatin1Char('0'))
        .arg(item.pid)
        .arg(item.appName, item.title, item.place);
}

struct Options {
    QString png;
    std::optional<std::uint32_t> window;
};

std::optional<Options> parse(const QStringList& args) {
    Options options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--png") && i + 1 < args.size()) {
            options.png = args[++i];
        } else if (args[i] == QLatin1String("--window") && i + 1 < args.size()) {
            bool ok = false;
            options.window = args[++i].toUInt(&ok, 0);
            if (!ok) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// The catalog's picture of `window`, once a tick has brought it.
int writePicture(WindowCatalog& catalog, std::uint32_t window, const QString& file,
                 QTextStream& err) {
    catalog.watch(QStringLiteral("ordivo-windows"), 1);
    const bool pictured = waitFor([&] { return catalog.previews().contains(window); });
    catalog.stopWatching(QStringLiteral("ordivo-windows"));
    if (!pictured) {
        err << "ordivo-windows: no picture of 0x" << QString::number(window, 16) << "\n";
        return 1;
    }
    const QImage picture = catalog.previews().value(window);
    if (!picture.save(file, "PNG")) {
        err << "ordivo-windows: cannot write " << file << "\n";
        return 1;
    }
    err << "picture of 0x" << QString::number(window, 16) << ", " << picture.width() << "x"
        << picture.height() << ": " << file << "\n";
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const std::optional<Options> options = parse(QCoreApplication::arguments().mid(1));
    if (!options) {
        err << "usage: ordivo-windows [--png FILE] [--window NUMBER]\n";
        return 2;
    }
    RealPlatform platform;
    PlatformScope scope(platform);
    if (platform.desktopBackend().isEmpty()) {
        err << "ordivo-windows: " << platform.desktopUnavailableReason() << "\n";
        return 1;
    }
    if (!waitFor([&] { return platform.ax().isTrusted(); })) {
        err << "ordivo-windows: no window manager to work with\n";
        return 1;
    }

    // Only the screens: this tool changes nothing of the user's workspaces.
    AppState state;
    state.setScreens(Screens::current());
    WindowCatalog& catalog = state.catalog();
    bool listed = false;
    catalog.refresh([&listed](const QList<WindowIndex::Item>&) { listed = true; });
    if (!waitFor([&listed] { return listed; })) {
        err << "ordivo-windows: the window list never came back\n";
        return 1;
    }
    const QList<WindowIndex::Item> windows = catalog.frontToBack();
    for (const WindowIndex::Item& item : windows) out << describe(item) << "\n";
    out.flush();

    if (options->png.isEmpty()) return 0;
    if (!options->window && windows.isEmpty()) {
        err << "ordivo-windows: no window to picture\n";
        return 1;
    }
    const std::uint32_t window = options->window ? *options->window : windows.first().id;
    const int status = writePicture(catalog, window, options->png, err);
    // Picture jobs of the last tick may still run: let them finish and hand
    // back while the catalog they report to is alive.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    return status;
}
