/*
 * Decides whether a gzip-compressed tar may be unpacked by reading it once from start to end,
 * writing nothing to disk. check() opens the Stream, list() walks the headers in order and turns
 * each file, folder or link into a Member, and vet() then judges the finished list. The two stages
 * are needed because a name can be judged alone while reading, but what lies behind a symbolic
 * link is known only once all links are collected. Reasons travel back as text, and an empty
 * string means success.
 */
#include "menu/updater_archive.h"

#include <zlib.h>

#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <cstring>
#include <memory>
#include <optional>

namespace ordivo::UpdateArchive {

namespace {

constexpr int kBlock = 512;
// Bounds against an archive that would unpack into something huge.
constexpr int kMaxMembers = 200000;
// 8 GiB, counted from the sizes the headers state for regular files.
constexpr qint64 kMaxUnpacked = qint64(8) << 30;
constexpr qint64 kMaxHeaderData = 64 * 1024;

// The gzip stream, read in order.
class Stream {
  public:
    // gzopen gives null on failure, so isOpen() has to be asked before the first read.
    explicit Stream(const QString& path)
        : file_(gzopen(QFile::encodeName(path).constData(), "rb")) {}
    ~Stream() {
        if (file_) gzclose(file_);
    }
    // A copy would share the handle and close it a second time.
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // Whether the file was plain rather than gzip-compressed; known after a read.
    bool isPlain() const { return gzdirect(file_) == 1; }
    bool read(char* out, qint64 size) {
        while (size > 0) {
            // gzread may return less than asked, hence the loop. Each request is capped at 1 MiB
            // because its length is an unsigned and its result an int. End of stream and a read
            // error both count as failure, so a partly filled block is never accepted.
            const int n = gzread(file_, out, unsigned(std::min<qint64>(size, 1 << 20)));
            if (n <= 0) return false;
            out += n;
            size -= n;
        }
        return true;
    }
    // Reads a member's data rounded up to whole blocks, keeping the data in
    // `kept` when given.
    bool take(qint64 size, QByteArray* kept = nullptr) {
        // A size of 700 gives (700 + 511) / 512 * 512 = 1024: both blocks are consumed, but only
        // the first 700 bytes go into `kept`. Without the rounding the next header would be read
        // from the middle of the padding.
        const qint64 padded = (size + kBlock - 1) / kBlock * kBlock;
        if (kept) kept->resize(qsizetype(size));
        char buffer[16 * kBlock];
        for (qint64 done = 0; done < padded;) {
            const qint64 n = std::min<qint64>(padded - done, sizeof buffer);
            if (!read(buffer, n)) return false;
            if (kept && done < size)
                std::memcpy(kept->data() + done, buffer, size_t(std::min(n, size - done)));
            done += n;
        }
        return true;
    }

  private:
    gzFile file_;
};

// An octal number field: optional leading spaces, digits, then a space or NUL.
std::optional<qint64> octal(const char* field, int size) {
    int i = 0;
    while (i < size && field[i] == ' ') ++i;
    qint64 value = 0;
    bool any = false;
    for (; i < size && field[i] >= '0' && field[i] <= '7'; ++i) {
        // Tested before multiplying: at most 2^56 * 8 + 7 is reached, which still fits in 64 bits.
        if (value > (qint64(1) << 56)) return std::nullopt;
        value = value * 8 + (field[i] - '0');
        any = true;
    }
    // Any other byte ends in refusal, which includes the binary size form with the high bit set in
    // its first byte. A blank field counts as 0, while "0000644" gives 420.
    if (i < size && field[i] != ' ' && field[i] != '\0') return std::nullopt;
    return any ? std::optional<qint64>(value) : std::optional<qint64>(0);
}

QString field(const char* at, int size) {
    // A name may fill its field with no closing NUL, so the length is bounded by the field size.
    return QFile::decodeName(QByteArray(at, int(strnlen(at, size_t(size)))));
}

bool checksumHolds(const char* header) {
    const std::optional<qint64> stored = octal(header + 148, 8);
    qint64 sum = 0;
    for (int i = 0; i < kBlock; ++i) {
        // The sum is defined with the eight bytes of the checksum field itself taken as spaces,
        // and the others as unsigned: a signed char would give a wrong sum for names with
        // non-ASCII bytes.
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
    }
    return stored && *stored == sum;
}

// The path's components without "." and empty ones; none when it is absolute
// or climbs with "..".
std::optional<QStringList> components(const QString& path) {
    if (path.startsWith(QLatin1Char('/'))) return std::nullopt;
    QStringList out;
    for (const QString& part : path.split(QLatin1Char('/'))) {
        if (part == QLatin1String("..")) return std::nullopt;
        // Different spellings become one list, so "./Ordivo//bin" and "Ordivo/bin" are the same
        // member when vet() looks for duplicates.
        if (!part.isEmpty() && part != QLatin1String(".")) out.append(part);
    }
    return out;
}

// `path` is already normalised by components(); `link` is kept as written, since its meaning
// depends on `type`: '2' is symbolic, '1' hard.
struct Member {
    QStringList path;
    char type = '0';
    QString link;
};

// The extended header records "<length> <key>=<value>\n"; only keys that
// change nothing about where or what a member is are let through, besides
// the path and the link target.
QString readPax(const QByteArray& data, bool global, QString* path, QString* link) {
    static const QSet<QString> harmless = {QStringLiteral("mtime"), QStringLiteral("atime"),
                                           QStringLiteral("ctime"), QStringLiteral("uid"),
                                           QStringLiteral("gid"),   QStringLiteral("uname"),
                                           QStringLiteral("gname"), QStringLiteral("comment")};
    // A length counts the whole record, its own digits and the newline included: in "19
    // path=Ordivo/abc\n" the record text is the 15 characters after the space, and the next record
    // starts 19 bytes on.
    qsizetype at = 0;
    while (at < data.size()) {
        const qsizetype space = data.indexOf(' ', at);
        bool ok = false;
        const qsizetype length = space < 0 ? 0 : data.mid(at, space - at).toLongLong(&ok);
        if (!ok || length <= space - at || at + length > data.size()) {
            return QStringLiteral("cabecera extendida ilegible");
        }
        const QByteArray record = data.mid(space + 1, at + length - space - 2);
        const qsizetype equals = record.indexOf('=');
        const QString key = QString::fromUtf8(record.left(equals));
        const QString value = QString::fromUtf8(record.mid(equals + 1));
        if (!global && key == QLatin1String("path")) {
            *path = value;
        } else if (!global && key == QLatin1String("linkpath")) {
            *link = value;
        } else if (equals < 0 || !harmless.contains(key)) {
            // A "size" key ends here too: it would replace the size in the header, by which list()
            // finds the next header. So does a global "path" or "linkpath", which would apply to
            // more than one member.
            return QStringLiteral("cabecera extendida con \"%1\"").arg(key.left(40));
        }
        at += length;
    }
    return {};
}

// Whether a link target, read from the folder `from`, stays inside `top`
// without stepping through one of `links`.
bool staysInside(QStringList from, const QString& target, const QSet<QString>& links) {
    if (target.isEmpty() || target.startsWith(QLatin1Char('/'))) return false;
    const QStringList parts = target.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            // From Ordivo/bin, "../lib/x" leads to Ordivo/lib/x, but "../../x" is refused at its
            // second "..", where only the top folder is left.
            if (from.size() <= 1) return false;
            from.removeLast();
            continue;
        }
        from.append(part);
        // Only steps with something after them are tested, so a link may point at another link but
        // not through it. The walk is textual, and a ".." after a link would lead somewhere else
        // on disk than it does here.
        if (i + 1 < parts.size() && links.contains(from.join(QLatin1Char('/')))) return false;
    }
    return !from.isEmpty();
}

// Whether a member's link, if it is one, ends inside `top`. A symbolic link
// is read from its own folder; a hard link names another member.
bool linkStaysInside(const Member& m, const QSet<QString>& links, const QString& top) {
    if (m.type == '2') return staysInside(m.path.mid(0, m.path.size() - 1), m.link, links);
    if (m.type != '1') return true;
    const std::optional<QStringList> target = components(m.link);
    // A hard link's target is a name from the archive's root, so the walk starts from an empty
    // folder and the first component must be `top`.
    return target && target->value(0) == top && staysInside({}, m.link, links);
}

// The members, or why the archive cannot be read as one.
QString list(Stream& stream, QList<Member>* members) {
    char header[kBlock];
    // Set by an extended header and used by the next ordinary member.
    QString longName, longLink;
    qint64 unpacked = 0;
    while (true) {
        if (!stream.read(header, kBlock)) return QStringLiteral("termina antes de tiempo");
        if (stream.isPlain()) return QStringLiteral("no está comprimido con gzip");
        // Must come before the checksum test: an all-zero block stores 0 but sums to 8 * 32 = 256,
        // and would be reported as damaged.
        if (std::all_of(header, header + kBlock, [](char c) { return c == 0; })) return {};
        if (!checksumHolds(header)) return QStringLiteral("cabecera dañada");
        const std::optional<qint64> size = octal(header + 124, 12);
        const std::optional<qint64> mode = octal(header + 100, 8);
        if (!size || !mode) return QStringLiteral("cabecera dañada");
        const char type = header[156];
        if (type == 'x' || type == 'g' || type == 'L' || type == 'K') {
            QByteArray data;
            // The size is tested first, so no more than 64 KiB is ever allocated for an extended
            // header.
            if (*size > kMaxHeaderData || !stream.take(*size, &data)) {
                return QStringLiteral("cabecera extendida ilegible");
            }
            if (type == 'L') longName = field(data.constData(), int(data.size()));
            if (type == 'K') longLink = field(data.constData(), int(data.size()));
            if (type == 'x' || type == 'g') {
                if (QString e = readPax(data, type == 'g', &longName, &longLink); !e.isEmpty())
                    return e;
            }
            continue;
        }
        // Taken and cleared together, or the long name would also be given to the members that
        // follow.
        QString name = std::exchange(longName, QString());
        if (name.isEmpty()) {
            name = field(header, 100);
            const QString prefix = field(header + 345, 155);
            if (std::memcmp(header + 257, "ustar", 5) == 0 && !prefix.isEmpty()) {
                name = prefix + QLatin1Char('/') + name;
            }
        }
        QString link = std::exchange(longLink, QString());
        if (link.isEmpty()) link = field(header + 157, 100);
        const bool file = type == '0' || type == '\0';
        if (!file && type != '5' && type != '2' && type != '1') {
            return QStringLiteral("\"%1\" no es un archivo, una carpeta ni un enlace").arg(name);
        }
        // The mask covers the three bits above the ordinary permissions: 04755 leaves 04000 and is
        // refused, 0755 leaves 0.
        if (file && (*mode & 07000) != 0) {
            return QStringLiteral("\"%1\" pide permisos especiales").arg(name);
        }
        const std::optional<QStringList> path = components(name);
        if (!path) return QStringLiteral("\"%1\" queda fuera de la carpeta").arg(name);
        unpacked += file ? *size : 0;
        // Checked before the data is read, so an oversized member is refused on its header alone.
        if (members->size() >= kMaxMembers || unpacked > kMaxUnpacked) {
            return QStringLiteral("demasiado grande al desempaquetar");
        }
        members->append({*path, type, link});
        if (!stream.take(file ? *size : 0)) return QStringLiteral("termina antes de tiempo");
    }
}

// Why the members are no plain release of `top`, or empty.
QString vet(const QList<Member>& members, const QString& top) {
    QSet<QString> links, names;
    // A first pass over everything, because a link may come later in the archive than a member
    // beneath it.
    for (const Member& m : members) {
        if (m.type == '2') links.insert(m.path.join(QLatin1Char('/')));
    }
    for (const Member& m : members) {
        const QString name = m.path.join(QLatin1Char('/'));
        // An entry such as "./" has no components left and is refused here as well; constFirst()
        // needs the emptiness test before it.
        if (m.path.isEmpty() || m.path.constFirst() != top) {
            return QStringLiteral("\"%1\" queda fuera de la carpeta %2").arg(name, top);
        }
        if (names.contains(name)) return QStringLiteral("\"%1\" aparece dos veces").arg(name);
        names.insert(name);
        // Tests each parent but not the member itself: for Ordivo/lib/x these are Ordivo and
        // Ordivo/lib.
        for (qsizetype n = 1; n < m.path.size(); ++n) {
            if (links.contains(m.path.mid(0, n).join(QLatin1Char('/')))) {
                return QStringLiteral("\"%1\" está tras un enlace").arg(name);
            }
        }
        if (!linkStaysInside(m, links, top)) {
            return QStringLiteral("el enlace \"%1\" apunta fuera de la carpeta").arg(name);
        }
    }
    return {};
}

}  // namespace

QString check(const QString& path, const QString& top) {
    Stream stream(path);
    if (!stream.isOpen()) return QStringLiteral("no se puede leer");
    QList<Member> members;
    if (QString error = list(stream, &members); !error.isEmpty()) return error;
    // Reached when the end block comes before any file, folder or link.
    if (members.isEmpty()) return QStringLiteral("está vacío");
    return vet(members, top);
}

}  // namespace ordivo::UpdateArchive
