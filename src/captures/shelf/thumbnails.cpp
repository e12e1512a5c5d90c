/*
 * Turns files into tile pictures on an executor and keeps the results in a cache bounded by
 * memory. A request is answered from the cache or joins the waiters of its key; the first waiter
 * starts the work, which picks a PDF, video or image path by MIME type. The result comes back
 * through the main loop to finish(), which swaps a failure for an icon, fills the cache and calls
 * the waiters. The worker gets copies of what it needs and leaves the cache and the waiting lists
 * to the loop's side.
 */
#include "captures/shelf/thumbnails.h"

#include <poppler-qt6.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeDatabase>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <memory>

#include "platform/applications.h"
#include "platform/defaults.h"
#include "platform/executor.h"
#include "platform/main_loop.h"
#include "platform/platform.h"
#include "platform/tools.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

// About 60 MB of pictures at their made size, in kilobytes.
constexpr int kCacheKilobytes = 60 * 1024;

qreal screenScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a scale of 2 is assumed, which makes the 260 by 180 point request
    // 520 by 360 pixels.
    return screen ? screen->devicePixelRatio() : 2.0;
}

QImage decoded(const QString& path, QSize pixels) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > pixels.width() || full.height() > pixels.height())) {
        // The scaled size covers the target on both sides: 4000 by 3000 for a target of 520 by 360
        // becomes 520 by 390. Setting it on the reader before read() lets formats that support it
        // decode straight to the small size.
        QSize fill = full.scaled(pixels, Qt::KeepAspectRatioByExpanding);
        // A long, flat image would have to grow to cover the target: 1000 by 200 for 520 by 360
        // would become 1800 by 360. It is read at its own size instead, so nothing is enlarged.
        if (fill.width() > full.width() || fill.height() > full.height()) fill = full;
        reader.setScaledSize(fill);
    }
    return reader.read();
}

QImage firstPage(const QString& path, QSize pixels) {
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    // A document that needs a password loads but stays locked; like an unreadable or empty one it
    // gives a null image, which finish() turns into an icon.
    if (!document || document->isLocked() || document->numPages() < 1) return {};
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page) return {};
    const QSizeF points = page->pageSizeF();
    if (points.isEmpty()) return {};
    // Page sizes are in 1/72 inch: this resolution makes the page fill `pixels`.
    const double scale =
        std::max(pixels.width() / points.width(), pixels.height() / points.height());
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    // For 520 by 360 pixels, a page of 600 by 800 points gets the larger of 0.867 and 0.45, so it
    // is drawn at 62.4 dpi as about 520 by 693 pixels.
    return page->renderToImage(72.0 * scale, 72.0 * scale);
}

QImage videoFrame(const QString& path, QSize pixels, const QString& program) {
    // The folder and the frame in it are deleted when this function returns, so the image has to
    // be loaded before that.
    QTemporaryDir dir;
    if (!dir.isValid()) return {};
    const QString out = dir.filePath(QStringLiteral("frame.png"));
    QProcess process;
    process.start(program,
                  {QStringLiteral("-i"), path, QStringLiteral("-o"), out, QStringLiteral("-s"),
                   QString::number(std::max(pixels.width(), pixels.height())), QStringLiteral("-c"),
                   QStringLiteral("png")});
    // This blocks the calling thread for up to 30 seconds, so it belongs on a worker. It also
    // returns false when the program could not be started.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
    return QImage(out);
}

}  // namespace

Thumbnails& Thumbnails::shared() {
    // The instance is a child of the context's Defaults, so it is destroyed with them and the
    // QPointer becomes null. The parent check covers a switch of context while the old Defaults
    // still live.
    static QPointer<Thumbnails> instance;
    Platform& platform = Platform::current();
    Defaults& owner = platform.defaults();
    // The previous context's pictures went with its defaults.
    if (!instance || instance->parent() != &owner) instance = new Thumbnails(platform, &owner);
    return *instance;
}

Thumbnails::Thumbnails(Platform& platform, QObject* parent)
    : QObject(parent), platform_(platform), cache_(kCacheKilobytes) {}

Thumbnails::~Thumbnails() = default;

std::optional<Thumbnails::Picture> Thumbnails::cached(const QString& key) const {
    // Hands out a copy because a later insert may evict and delete the cached object. The pixels
    // are implicitly shared, so the copy is cheap.
    if (const Picture* picture = cache_.object(key)) return *picture;
    return std::nullopt;
}

void Thumbnails::request(const QString& path, const QString& key, QObject* receiver, Done done) {
    if (const std::optional<Picture> picture = cached(key)) {
        // Posted rather than called here, so that `done` does not run inside request() even when
        // the picture is ready.
        platform_.loop().post(
            [receiver = QPointer<QObject>(receiver), done = std::move(done), picture = *picture] {
                if (receiver) done(picture);
            });
        return;
    }
    auto& waiters = waiting_[key];
    waiters.push_back({receiver, std::move(done)});
    // A second waiter means the work for this key is already under way, and finish() will serve
    // the whole list. The path of the first request is the one read.
    if (waiters.size() > 1) return;
    const QSize pixels = kPoints * screenScale();
    const std::optional<QString> video =
        platform_.tools().resolve(QStringLiteral("ffmpegthumbnailer"));
    // The work may outlast this object; the result is then dropped.
    QPointer<Thumbnails> self(this);
    platform_.executor().run<Made>(
        platform_.loop(),
        [path, pixels, video] {
            // Comparing stamps from before and after the read tells whether the file changed
            // meanwhile, which finish() needs to judge a failure.
            const QString before = stamp(path);
            QImage image = make(path, pixels, video);
            return Made{std::move(image), stamp(path) == before};
        },
        [self, path, key](Made made) {
            if (self) self->finish(path, key, std::move(made));
        });
}

QString Thumbnails::stamp(const QString& path) {
    const QFileInfo info(path);
    return QString::number(info.size()) + QLatin1Char(':') +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

void Thumbnails::finish(const QString& path, const QString& key, Made made) {
    ++made_;
    const bool failed = made.image.isNull();
    // The icon is made here and not in make(), because it goes through QPixmap, which belongs to
    // the GUI thread.
    const Picture picture = failed ? iconOf(path) : Picture{std::move(made.image), false};
    const qsizetype bytes = picture.image.sizeInBytes();
    // The cost is in kilobytes: 520 by 390 pixels at 4 bytes each cost 792, so about 77 such
    // pictures fit in the limit of 61440. The minimum of 1 keeps tiny pictures from counting as
    // free.
    if (!failed || made.settled)
        cache_.insert(key, new Picture(picture), std::max<int>(1, static_cast<int>(bytes / 1024)));
    // The list is taken out before the callbacks run, so a callback that asks for the same key
    // again starts a new list instead of changing the one being walked.
    const std::vector<Waiter> waiters = waiting_.take(key);
    for (const Waiter& waiter : waiters)
        if (waiter.receiver) waiter.done(picture);
}

Thumbnails::Picture Thumbnails::iconOf(const QString& path) const {
    const int side = 64;
    const QIcon icon = platform_.apps().iconForFile(path);
    if (!icon.isNull()) {
        const QImage image = icon.pixmap(QSize(side, side), screenScale()).toImage();
        if (!image.isNull()) return {image, true};
    }
    return {
        Symbols::image(QStringLiteral("doc.richtext"), 30, Theme::Ink::tertiary(), screenScale()),
        true};
}

QImage Thumbnails::make(const QString& path, QSize pixels, const std::optional<QString>& video) {
    static const QMimeDatabase types;
    // The default match mode may look at the content as well as the name, so this can read from
    // the file.
    const QMimeType type = types.mimeTypeForFile(path);
    if (type.inherits(QStringLiteral("application/pdf"))) return firstPage(path, pixels);
    if (type.name().startsWith(QStringLiteral("video/")))
        return video ? videoFrame(path, pixels, *video) : QImage();
    // Everything else is tried as an image; a file that no image plugin reads gives a null image.
    return decoded(path, pixels);
}

}  // namespace ordivo
