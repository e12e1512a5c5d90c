// Saving the two stores that grow with use while changes stream in, on the
// live simulated desktop (Qt's event loop, the thread pool): a clipboard
// history that holds a 1 MB clip, and a capture text index of 1,000 entries
// of 30 lines each. For each it prints how long a change takes to reach the
// file (a watcher thread reads every version the file goes through), how
// many writes the stream made, the longest stretch of main-thread processor
// time between two ticks of a 1 ms heartbeat, and, for comparison, what one
// whole save costs when it runs on the main thread (a flush).
// Fails when a change takes more than 1.5 s or the main thread is held more
// than 16 ms.
#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "captures/capture_index.h"
#include "clipboard/clip_history.h"
#include "clipboard/sensitive_text.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kLatencyLimit = 1.5;
constexpr double kBlockLimit = 0.016;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double since(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

void wait(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// The main thread's processor time between two ticks of a 1 ms timer: how
// long the interface could not answer.
class Heartbeat {
  public:
    Heartbeat() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = threadSeconds();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        timer_.start();
        reset();
    }
    void reset() {
        last_ = threadSeconds();
        longest_ = 0;
    }
    double longest() const { return longest_; }

  private:
    QTimer timer_;
    double last_ = 0;
    double longest_ = 0;
};

// Reads each new version of a file on a thread of its own and notes when
// each marker first shows in it, and how many versions there were.
class FileWatch {
  public:
    FileWatch(QString path, std::vector<QByteArray> markers)
        : path_(std::move(path)), markers_(std::move(markers)), seen_(markers_.size()) {
        thread_ = std::thread([this] { run(); });
    }
    ~FileWatch() {
        stop_ = true;
        thread_.join();
    }
    std::optional<Clock::time_point> seen(std::size_t i) {
        const std::lock_guard lock(mutex_);
        return seen_[i];
    }
    int versions() const { return versions_; }

  private:
    void run() {
        struct stat last {};
        while (!stop_) {
            struct stat now {};
            if (::stat(QFile::encodeName(path_).constData(), &now) == 0 &&
                (now.st_ino != last.st_ino || now.st_mtim.tv_nsec != last.st_mtim.tv_nsec ||
                 now.st_size != last.st_size)) {
                last = now;
                QFile f(path_);
                const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                const Clock::time_point at = Clock::now();
                ++versions_;
                const std::lock_guard lock(mutex_);
                for (std::size_t i = 0; i < markers_.size(); ++i) {
                    if (!seen_[i] && bytes.contains(markers_[i])) seen_[i] = at;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    QString path_;
    std::vector<QByteArray> markers_;
    std::mutex mutex_;
    std::vector<std::optional<Clock::time_point>> seen_;
    std::atomic<int> versions_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Figures {
    double latency = 0;
    double block = 0;
    double flush = 0;
    int versions = 0;
    int changes = 0;
    bool allSeen = true;
};

std::vector<QByteArray> markers(const char* pattern, int count) {
    std::vector<QByteArray> out;
    for (int i = 0; i < count; ++i)
        out.push_back(QByteArray(pattern).replace("%", QByteArray::number(1000 + i)));
    return out;
}

// Changes made by `change(i)` every `every` seconds, then quiet.
template <typename Change>
Figures stream(const QString& file, const std::vector<QByteArray>& names, double every,
               Heartbeat& beat, Change change) {
    FileWatch watch(file, names);
    wait(0.3);
    std::vector<Clock::time_point> made;
    const int before = watch.versions();
    beat.reset();
    for (std::size_t i = 0; i < names.size(); ++i) {
        made.push_back(Clock::now());
        change(int(i));
        wait(every);
    }
    wait(kLatencyLimit + 0.5);
    Figures f;
    f.block = beat.longest();
    f.changes = int(names.size());
    f.versions = watch.versions() - before;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::optional<Clock::time_point> at = watch.seen(i);
        if (!at) {
            f.allSeen = false;
            continue;
        }
        f.latency = std::max(f.latency, since(made[i], *at));
    }
    return f;
}

void print(const char* what, const Figures& f) {
    std::printf("%s: %d changes, %d writes; slowest change to reach the file %.0f ms%s\n", what,
                f.changes, f.versions, f.latency * 1000, f.allSeen ? "" : " (SOME NEVER ARRIVED)");
    std::printf(
        "%s: main thread held at most %.1f ms at a time (limit %.0f ms); "
        "one save on the main thread costs %.1f ms\n",
        what, f.block * 1000, kBlockLimit * 1000, f.flush * 1000);
}

bool passes(const Figures& f) {
    return f.allSeen && f.latency <= kLatencyLimit && f.block <= kBlockLimit;
}

Figures clipboard(sim::SimPlatform& platform, Heartbeat& beat) {
    ClipHistory history;
    history.refresh();
    const QString file = history.dir() + QStringLiteral("/index.json");
    // A long text of prose, cut to the bound when copied.
    const QString sentence = QStringLiteral("La reunión del martes queda movida al jueves. ");
    QString big;
    while (big.size() < ClipHistory::largestText + 4096) big += sentence;
    QElapsedTimer rules;
    rules.start();
    SensitiveText::kind(ClipHistory::cutToUtf8(big, ClipHistory::largestText));
    std::printf("clipboard: the sensitive-text rules read the kept 1 MB in %.1f ms\n",
                double(rules.nsecsElapsed()) / 1e6);
    wait(0.3);
    beat.reset();
    platform.desktop().copyFromOtherApp({{PasteboardType::string, big.toUtf8()}});
    wait(2);
    std::printf("clipboard: the 1 MB copy itself held the main thread %.1f ms\n",
                beat.longest() * 1000);

    const std::vector<QByteArray> names = markers("copia-%-fin", 20);
    Figures f = stream(file, names, 0.2, beat, [&](int i) {
        platform.desktop().copyFromOtherApp({{PasteboardType::string, names[std::size_t(i)]}});
    });
    platform.desktop().copyFromOtherApp({{PasteboardType::string, "una más"}});
    wait(0.3);
    QElapsedTimer t;
    t.start();
    history.flush();
    f.flush = double(t.nsecsElapsed()) / 1e9;
    return f;
}

Figures captureIndex(sim::SimPlatform& platform, Heartbeat& beat) {
    const QString file = platform.home() + QStringLiteral("/captures-text.json");
    QJsonObject entries;
    for (int i = 0; i < 1000; ++i) {
        QStringList lines;
        for (int l = 0; l < 30; ++l)
            lines.append(
                QStringLiteral("Línea %1 de la captura %2: factura, pedido y total").arg(l).arg(i));
        entries.insert(QStringLiteral("Captura de pantalla %1.png").arg(i),
                       QJsonObject{{QStringLiteral("text"), lines.join(QLatin1Char('\n'))},
                                   {QStringLiteral("modified"), 800000000.0 + i}});
    }
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    out.close();
    std::printf("capture index: %lld bytes, %d entries of 30 lines\n",
                static_cast<long long>(QFileInfo(file).size()), int(entries.size()));

    CaptureIndex index(platform, file);
    const QStringList keys = index.entries().keys();
    const std::vector<QByteArray> names = markers("nombre-%-fin", 30);
    Figures f = stream(file, names, 0.1, beat, [&](int i) {
        index.setName(keys.at(i), QString::fromUtf8(names[std::size_t(i)]));
        index.save();
    });
    index.setName(keys.last(), QStringLiteral("otro"));
    index.save();
    QElapsedTimer t;
    t.start();
    index.flush();
    f.flush = double(t.nsecsElapsed()) / 1e9;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    sim::SimPlatform::Options live;
    live.realTime = true;
    sim::SimPlatform platform(live);
    Heartbeat beat;

    const Figures clips = clipboard(platform, beat);
    print("clipboard", clips);
    const Figures index = captureIndex(platform, beat);
    print("capture index", index);
    return passes(clips) && passes(index) ? 0 : 1;
}
