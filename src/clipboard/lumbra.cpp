// The Lumbra client: credentials, the request of each item, and the items
// a clip gives. The sending itself is in lumbra_send.cpp.
#include "clipboard/lumbra.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>

#include "app/log.h"
#include "clipboard/clip.h"
#include "clipboard/clip_history.h"
#include "platform/file_dates.h"
#include "platform/platform.h"
#include "platform/system_sound.h"

namespace ordivo {

namespace {

// The keys parse looks up. They are matched exactly, letter case included, and other keys in the
// credentials file have no effect.
const QString kUrlKey = QStringLiteral("LUMBRA_URL");
const QString kAnonKey = QStringLiteral("LUMBRA_ANON");
const QString kTokenKey = QStringLiteral("LUMBRA_TOKEN");

// Tab and the Unicode space separators, so a no-break space counts too. Line breaks do not, as
// parse has already split the text at them.
bool isBlank(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimBlanks(const QString& s) {
    qsizetype start = 0, end = s.size();
    while (start < end && isBlank(s[start])) ++start;
    while (end > start && isBlank(s[end - 1])) --end;
    return s.mid(start, end - start);
}

bool isQuote(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Takes every quote off both ends and does not ask for a matching pair: "'abc'" in double quotes
// gives abc, and so does "abc with only the opening quote. A value made of quotes alone ends up
// empty, which parse then treats as missing.
QString unquote(const QString& s) {
    qsizetype start = 0, end = s.size();
    while (start < end && isQuote(s[start])) ++start;
    while (end > start && isQuote(s[end - 1])) --end;
    return s.mid(start, end - start);
}

QString mimeForName(const QString& name) {
    static const QMimeDatabase db;
    // MatchExtension goes by the name alone, so the type says nothing about the content, and the
    // path need not exist.
    const QMimeType type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault() || type.name().isEmpty()) {
        return QStringLiteral("application/octet-stream");
    }
    return type.name();
}

// "Copiado 2026-03-14 09.26.53.png", after the moment of the copy in the
// user's time zone.
QString imageName(double date) {
    // The date counts seconds from another starting point; the constant shifts it to Unix seconds
    // before the step to milliseconds. The cast drops what is left below one millisecond.
    const auto ms = qint64((date + FileDates::kUnixToReference) * 1000.0);
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
    return QStringLiteral("Copiado %1.png")
        .arg(when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")));
}

}  // namespace

QString Lumbra::credentialsPath() {
    return QDir(Platform::current().paths().dataHome())
        .filePath(QStringLiteral("Lumbra/capturador.env"));
}

std::optional<Lumbra::Config> Lumbra::config() {
    return configAt(credentialsPath());
}

std::optional<Lumbra::Config> Lumbra::configAt(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder works lazily: the bytes are converted when the result becomes a QString. Keep
    // the explicit type, since with auto the error check below would run before anything had been
    // decoded.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return parse(text);
}

// Reads KEY=value lines. Lines it cannot use are skipped without an error, and the result is none
// unless all three values are present and not empty.
std::optional<Lumbra::Config> Lumbra::parse(const QString& text) {
    static const QRegularExpression breaks(
        QStringLiteral("[\\n\\r\\x{000B}\\f\\x{0085}\\x{2028}\\x{2029}]"));
    QHash<QString, QString> pairs;
    // A CR LF pair splits into an extra empty piece, which SkipEmptyParts drops.
    for (QString line : text.split(breaks, Qt::SkipEmptyParts)) {
        // Equals signs at the start are dropped, so "==KEY=v" is read as "KEY=v".
        qsizetype lead = 0;
        while (lead < line.size() && line[lead] == QLatin1Char('=')) ++lead;
        line = line.mid(lead);
        // The first equals sign divides the line, so a value may hold more of them: "KEY=ab=="
        // gives "ab==". A line without one, or with nothing after it, adds no pair and leaves an
        // earlier value of that key in place.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || eq == line.size() - 1) continue;
        const QString key = trimBlanks(line.left(eq));
        // Tested after trimming, so an indented comment is skipped as well.
        if (key.startsWith(QLatin1Char('#'))) continue;
        // Blanks go before quotes, so blanks inside the quotes stay part of the value. When a key
        // is repeated, the last usable line wins.
        pairs.insert(key, unquote(trimBlanks(line.mid(eq + 1))));
    }
    Config config{pairs.value(kUrlKey), pairs.value(kAnonKey), pairs.value(kTokenKey)};
    if (config.url.isEmpty() || config.anon.isEmpty() || config.token.isEmpty()) {
        return std::nullopt;
    }
    // The paths added in request begin with a slash, so one at the end of the address would be
    // doubled.
    if (config.url.endsWith(QLatin1Char('/'))) config.url.chop(1);
    return config;
}

// Works on code points, so an emoji made of a surrogate pair becomes one underscore, not two.
// "año.pdf" with a composed ñ becomes "a_o.pdf". Different names can end up equal here, which is
// why request sends encodedName beside it.
QByteArray Lumbra::plainName(const QString& name) {
    QByteArray out;
    // Control characters too: a line break would end the header and start
    // one of the name's own making.
    for (const char32_t c : name.toUcs4()) out.append(c >= 32 && c < 127 ? char(c) : '_');
    return out;
}

// "año 1.pdf" with a composed ñ becomes "a%C3%B1o%201.pdf", so the header stays ASCII and the full
// name can be recovered.
QByteArray Lumbra::encodedName(const QString& name) {
    // Qt leaves exactly the unreserved characters as they are and writes
    // upper-case digits.
    return name.toUtf8().toPercentEncoding();
}

// Builds the request without sending it. A link is a JSON call authorised with the anonymous key,
// with the user's token inside the body; texts and files go to the upload address with the token
// as the bearer.
Lumbra::Request Lumbra::request(const Item& item, const Config& config, double timeout) {
    Request r;
    r.method = QByteArrayLiteral("POST");
    r.timeout = timeout;
    switch (item.kind) {
        case Item::Kind::link: {
            r.url = QUrl(config.url + QStringLiteral("/rest/v1/rpc/capture_tab"));
            r.headers = {{"apikey", config.anon.toUtf8()},
                         {"Authorization", "Bearer " + config.anon.toUtf8()},
                         {"Content-Type", "application/json"}};
            // Building the body as JSON escapes quotes and backslashes in the address or token,
            // which joining strings would not.
            const QJsonObject body{{QStringLiteral("p_token"), config.token},
                                   {QStringLiteral("p_url"), item.value}};
            r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
            break;
        }
        case Item::Kind::text:
            r.url = QUrl(config.url + QStringLiteral("/functions/v1/lumbra-upload"));
            r.headers = {{"Authorization", "Bearer " + config.token.toUtf8()},
                         {"x-item-type", "text"},
                         {"Content-Type", "text/plain; charset=utf-8"}};
            r.body = item.value.toUtf8();
            break;
        case Item::Kind::file:
            r.url = QUrl(config.url + QStringLiteral("/functions/v1/lumbra-upload"));
            // The body is the bare file content, so its name travels in the headers, in both
            // forms.
            r.headers = {{"Authorization", "Bearer " + config.token.toUtf8()},
                         {"x-file-name", plainName(item.value)},
                         {"x-file-name-encoded", encodedName(item.value)},
                         {"Content-Type", item.mime.toUtf8()}};
            r.body = item.data;
            break;
    }
    return r;
}

// Callers trim first, because a leading blank makes the match fail. An address followed by more
// words fails too and is sent as a text.
bool Lumbra::isWebAddress(const QString& text) {
    static const QRegularExpression link(QStringLiteral("^https?://\\S+$"));
    return link.match(text).hasMatch();
}

std::optional<Lumbra::Item> Lumbra::fileItem(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Sizes are read before the content, so a large file costs no reading.
    if (file.size() > largestFile) return std::nullopt;
    // Asks for one byte above the limit: if the file grew after the size check, 26,214,401 bytes
    // come back and the next line refuses it instead of sending a cut copy. A read error also
    // discards what was read.
    const QByteArray data = file.read(largestFile + 1);
    if (data.size() > largestFile || file.error() != QFileDevice::NoError) return std::nullopt;
    const QString name = QFileInfo(path).fileName();
    return Item::file(name, mimeForName(name), data);
}

QList<Lumbra::Item> Lumbra::items(const Clip& clip, const QString& clipboardDir) {
    switch (clip.kind) {
        case Clip::Kind::text: {
            if (!clip.text) return {};
            const QString trimmed = clip.text->trimmed();
            if (trimmed.isEmpty()) return {};
            return {isWebAddress(trimmed) ? Item::link(trimmed) : Item::text(trimmed)};
        }
        // A url clip is taken as a link without the isWebAddress test, so other schemes pass too.
        case Clip::Kind::url:
            if (!clip.text) return {};
            return {Item::link(*clip.text)};
        case Clip::Kind::image: {
            if (!clip.image) return {};
            QFile file(QDir(clipboardDir).filePath(*clip.image));
            if (!file.open(QIODevice::ReadOnly)) return {};
            return {Item::file(imageName(clip.date), QStringLiteral("image/png"), file.readAll())};
        }
        case Clip::Kind::files: {
            QList<Item> out;
            // A file that cannot be read or is too large is left out and the others still go, in
            // the clip's order. The result can therefore be shorter than the clip's list, or
            // empty.
            for (const QString& path : clip.files.value_or(QStringList())) {
                if (std::optional<Item> item = fileItem(path)) out.append(std::move(*item));
            }
            return out;
        }
    }
    return {};
}

void Lumbra::save(const Clip& clip, ClipHistory& history) {
    const QList<Item> list = items(clip, history.dir());
    const QString kind = Clip::kindName(clip.kind);
    const QString source = clip.source.value_or(QStringLiteral("?"));
    // The outcome arrives later, when the clip may no longer exist, so the callback holds copies
    // of what it needs and no reference to the clip.
    const QUuid id = clip.id;
    const QPointer<ClipHistory> target(&history);
    send(list, [kind, source, id, target](const Outcome& failure) {
        if (failure) {
            Log::info(QStringLiteral("Lumbra: no se guardó (%1)").arg(*failure));
            SystemSound::play(SystemSound::basso);
            return;
        }
        Log::info(QStringLiteral("Lumbra: guardado %1 de %2").arg(kind, source));
        SystemSound::play(SystemSound::pop);
        // The history may be gone by now; the log line and the sound do not depend on it.
        if (target) target->markInLumbra(id);
    });
}

}  // namespace ordivo
