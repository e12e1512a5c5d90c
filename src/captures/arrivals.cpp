#include "captures/arrivals.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

#include "platform/file_dates.h"
#include "platform/folder_watch.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// Files still being downloaded by a browser or a download tool.
bool partial(const QFileInfo& info) {
    static const QStringList extensions = {QStringLiteral("download"), QStringLiteral("crdownload"),
                                           QStringLiteral("part"), QStringLiteral("partial")};
    return extensions.contains(info.suffix().toLower());
}

// A subfolder whose files all came within this time of the folder itself
// arrived with them, as an unpacked archive does.
constexpr double kArrivedTogether = 600.0;

struct Dated {
    QString path;
    double created;
};

// The folder's visible entries, in listing order.
QFileInfoList entries(const QString& folder) {
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

// The regular files of one folder with their creation dates; subfolders go
// to `subfolders` when given.
QList<Dated> datedFiles(const QString& folder, const Arrivals::CreationDate& created,
                        QStringList* subfolders) {
    QList<Dated> found;
    for (const QFileInfo& info : entries(folder)) {
        if (info.isSymLink()) continue;
        if (info.isDir()) {
            if (subfolders) subfolders->append(info.filePath());
            continue;
        }
        if (!info.isFile() || partial(info)) continue;
        if (const std::optional<double> date = created(info.filePath()))
            found.append({info.filePath(), *date});
    }
    return found;
}

}  // namespace

Arrivals& Arrivals::shared() {
    static QPointer<Arrivals> instance;
    Platform& platform = Platform::current();
    Defaults& owner = platform.defaults();
    // The previous context's list went with its defaults.
    if (!instance || instance->parent() != &owner) {
        instance = new Arrivals(platform, platform.paths().downloads(), FileDates::created,
                                watchFolder, &owner);
    }
    return *instance;
}

Arrivals::Arrivals(Platform& platform, QString folder, CreationDate created, Watch watch,
                   QObject* parent)
    : QObject(parent),
      platform_(platform),
      folder_(std::move(folder)),
      created_(std::move(created)),
      watch_(std::move(watch)) {}

Arrivals::~Arrivals() = default;

void Arrivals::start() {
    reload();
    if (watcher_) return;
    QPointer<Arrivals> self(this);
    watcher_ = watch_(folder_, [self] {
        if (self) self->reload();
    });
}

void Arrivals::reload() {
    const std::uint64_t generation = ++generation_;
    const double since = platform_.loop().dateNow() - kWindow;
    QPointer<Arrivals> self(this);
    platform_.executor().run<QStringList>(
        platform_.loop(),
        [folder = folder_, since, created = created_] {
            return recent(folder, since, kLimit, created);
        },
        [self, generation](QStringList list) {
            // A scan that ends after a later one has published is out of date.
            if (!self || generation < self->published_) return;
            self->published_ = generation;
            if (list == self->files_) return;
            self->files_ = std::move(list);
            Q_EMIT self->filesChanged();
        });
}

QStringList Arrivals::recent(const QString& folder, double since, int limit,
                             const CreationDate& created) {
    if (!QFileInfo(folder).isDir()) return {};
    QStringList subfolders;
    QList<Dated> result;
    auto keepRecent = [&](const QList<Dated>& group) {
        for (const Dated& d : group)
            if (d.created >= since) result.append(d);
    };
    keepRecent(datedFiles(folder, created, &subfolders));
    // Only one level down: deeper files never count.
    for (const QString& sub : subfolders) {
        const QList<Dated> group = datedFiles(sub, created, nullptr);
        if (const std::optional<double> made = created(sub)) {
            const bool later = std::any_of(group.begin(), group.end(), [&](const Dated& d) {
                return d.created >= *made + kArrivedTogether;
            });
            if (!later) continue;
        }
        keepRecent(group);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const Dated& a, const Dated& b) { return a.created > b.created; });
    QStringList paths;
    for (qsizetype i = 0; i < result.size() && i < limit; ++i) paths.append(result[i].path);
    return paths;
}

}  // namespace ordivo
