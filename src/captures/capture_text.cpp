#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QImage>
#include <QStringList>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "captures/capture_tools.h"
#include "platform/main_loop.h"
#include "platform/platform.h"
#include "platform/process_memory.h"

namespace ordivo::CaptureTools {

namespace {

// Recognition languages, in order of preference.
constexpr const char* kLanguages = "spa+eng";
// Screenshots carry no resolution; this one suits text at screen sizes.
constexpr int kResolution = 96;

struct Engine {
    tesseract::TessBaseAPI api;
    bool ready = false;

    Engine() {
        // The engine's own diagnostics would land on our stderr.
        ready = api.Init(nullptr, kLanguages, tesseract::OEM_LSTM_ONLY) == 0;
        if (ready) {
            api.SetVariable("debug_file", "/dev/null");
            api.SetPageSegMode(tesseract::PSM_AUTO);
        }
    }
    ~Engine() { api.End(); }
};

// Engines are large (about 25 MB each, most of it the language models), so
// the workers share a few instead of keeping one per thread for good: a
// recognition borrows one, and engines nobody used for a quiet minute go.
constexpr int kMostEngines = 2;
constexpr double kQuietSeconds = 60;

struct EnginePool {
    std::mutex mutex;
    std::condition_variable returned;
    std::vector<std::unique_ptr<Engine>> idle;
    int made = 0;
    // Counts returns, so a quiet-minute check sees whether anything ran since.
    std::uint64_t uses = 0;
    // The platform context whose loop holds the pending check, if any.
    std::uint64_t checkFor = 0;
};

EnginePool& pool() {
    static EnginePool shared;
    return shared;
}

void scheduleQuietCheck(EnginePool& p, std::uint64_t uses);

// Frees the idle engines when nothing ran since `uses`; else looks again a
// minute later.
void quietCheck(EnginePool& p, std::uint64_t uses) {
    std::vector<std::unique_ptr<Engine>> freed;
    std::optional<std::uint64_t> again;
    {
        std::lock_guard lock(p.mutex);
        p.checkFor = 0;
        if (p.uses != uses) {
            again = p.uses;
        } else {
            p.made -= int(p.idle.size());
            freed = std::exchange(p.idle, {});
        }
    }
    if (again) {
        scheduleQuietCheck(p, *again);
    } else if (!freed.empty()) {
        freed.clear();
        // The models were many small blocks; give their pages back.
        ProcessMemory::returnFreePages();
    }
}

void scheduleQuietCheck(EnginePool& p, std::uint64_t uses) {
    // Without a platform (a tool reading one file) the engines stay until exit.
    if (!Platform::installed()) return;
    Platform& platform = Platform::current();
    {
        std::lock_guard lock(p.mutex);
        if (p.checkFor == platform.generation()) return;
        p.checkFor = platform.generation();
    }
    MainLoop& loop = platform.loop();
    loop.post(
        [&loop, &p, uses] { loop.after(kQuietSeconds, [&p, uses] { quietCheck(p, uses); }); });
}

// Borrows an engine for the calling thread, making one when fewer than the
// most exist and none is idle, else waiting for one to come back.
class Borrowed {
  public:
    Borrowed() : pool_(pool()) {
        // One thread per recognition: several run at once on the pool's
        // threads, and the engine's own worker threads spin while they wait,
        // which on a busy machine costs a hundred times the work. The engine
        // asks for a fixed number of threads in places; only the dynamic
        // adjustment, capped at one, holds those to this thread. These
        // settings belong to the calling thread, so each borrower sets them.
        omp_set_num_threads(1);
        omp_set_dynamic(1);
        std::unique_lock lock(pool_.mutex);
        pool_.returned.wait(lock, [&] { return !pool_.idle.empty() || pool_.made < kMostEngines; });
        if (!pool_.idle.empty()) {
            engine_ = std::move(pool_.idle.back());
            pool_.idle.pop_back();
            return;
        }
        ++pool_.made;
        lock.unlock();
        engine_ = std::make_unique<Engine>();
    }
    ~Borrowed() {
        std::uint64_t uses = 0;
        {
            std::lock_guard lock(pool_.mutex);
            pool_.idle.push_back(std::move(engine_));
            uses = ++pool_.uses;
        }
        pool_.returned.notify_one();
        scheduleQuietCheck(pool_, uses);
    }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    Engine& operator*() const { return *engine_; }

  private:
    EnginePool& pool_;
    std::unique_ptr<Engine> engine_;
};

QStringList lines(tesseract::TessBaseAPI& api) {
    QStringList read;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) return read;
    do {
        std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (!text) continue;
        const QString line = QString::fromUtf8(text.get()).trimmed();
        if (!line.isEmpty()) read.append(line);
    } while (it->Next(tesseract::RIL_TEXTLINE));
    return read;
}

std::vector<Word> wordList(tesseract::TessBaseAPI& api) {
    std::vector<Word> read;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) return read;
    int line = -1;
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) ++line;
        std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!text || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) continue;
        const QString word = QString::fromUtf8(text.get()).trimmed();
        if (!word.isEmpty())
            read.push_back({word, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), line});
    } while (it->Next(tesseract::RIL_WORD));
    return read;
}

// Runs the engine over the picture and hands it to `read`; false when the
// file is no picture or the engine cannot run.
template <typename Read>
bool recognise(const QString& imagePath, Read read) {
    const QImage image = QImage(imagePath).convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull() || image.width() < 3 || image.height() < 3) return false;
    const Borrowed borrowed;
    Engine& e = *borrowed;
    if (!e.ready) return false;
    e.api.SetImage(image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
    e.api.SetSourceResolution(kResolution);
    if (e.api.Recognize(nullptr) == 0) read(e.api);
    // The picture is the caller's; the engine keeps nothing of it.
    e.api.Clear();
    return true;
}

}  // namespace

int enginesHeld() {
    EnginePool& p = pool();
    std::lock_guard lock(p.mutex);
    return p.made;
}

QString textNow(const QString& imagePath) {
    QString text;
    recognise(imagePath,
              [&](tesseract::TessBaseAPI& api) { text = lines(api).join(QLatin1Char('\n')); });
    return text;
}

std::vector<Word> wordsNow(const QString& imagePath) {
    std::vector<Word> read;
    recognise(imagePath, [&](tesseract::TessBaseAPI& api) { read = wordList(api); });
    return read;
}

void words(const QString& imagePath, std::function<void(std::vector<Word>)> done) {
    Platform& platform = Platform::current();
    platform.executor().run<std::vector<Word>>(
        platform.loop(), [imagePath] { return wordsNow(imagePath); }, std::move(done));
}

void text(const QString& imagePath, std::function<void(QString)> done) {
    Platform& platform = Platform::current();
    platform.executor().run<QString>(
        platform.loop(), [imagePath] { return textNow(imagePath); }, std::move(done));
}

}  // namespace ordivo::CaptureTools
