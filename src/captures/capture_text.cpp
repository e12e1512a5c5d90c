#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QImage>
#include <QStringList>
#include <memory>

#include "captures/capture_tools.h"
#include "platform/platform.h"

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
        // One thread per recognition: several run at once on the pool's
        // threads, and the engine's own worker threads spin while they wait,
        // which on a busy machine costs a hundred times the work. The engine
        // asks for a fixed number of threads in places; only the dynamic
        // adjustment, capped at one, holds those to this thread.
        omp_set_num_threads(1);
        omp_set_dynamic(1);
        // The engine's own diagnostics would land on our stderr.
        ready = api.Init(nullptr, kLanguages, tesseract::OEM_LSTM_ONLY) == 0;
        if (ready) {
            api.SetVariable("debug_file", "/dev/null");
            api.SetPageSegMode(tesseract::PSM_AUTO);
        }
    }
    ~Engine() { api.End(); }
};

Engine& engine() {
    thread_local Engine perThread;
    return perThread;
}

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
    Engine& e = engine();
    if (!e.ready) return false;
    e.api.SetImage(image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
    e.api.SetSourceResolution(kResolution);
    if (e.api.Recognize(nullptr) == 0) read(e.api);
    // The picture is the caller's; the engine keeps nothing of it.
    e.api.Clear();
    return true;
}

}  // namespace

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
