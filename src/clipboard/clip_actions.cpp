/*
 * Turns what a clip holds into one-click actions and carries out the one chosen. Clip::actions
 * picks a route by kind: text and recognised image text go through ClipActions::detect, a URL clip
 * becomes a single open action, and files offer nothing. detect cuts the text to a prefix, hands
 * it to a DataDetector and maps each match to a ClipAction or drops it. perform later switches on
 * the same case and builds a map, search or tel URL, writes a temporary calendar file, or fills
 * the pasteboard.
 */
#include "clipboard/clip_actions.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrlQuery>

#include "clipboard/clip.h"
#include "clipboard/data_detector.h"
#include "platform/json.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// iCalendar's TEXT: backslash, semicolon and comma escaped, every line
// break (CR LF, CR or LF) written as "\n".
QString escapedText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(',')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A CR LF pair is one break, so the LF is skipped here; otherwise it would be written
            // a second time on the next pass. "a,b" CR LF "c" comes out as a\,b\nc.
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("\\n");
        } else {
            out += c;
        }
    }
    return out;
}

// Lines longer than 75 bytes continue on the next line after a blank,
// never inside a character.
QString folded(const QString& line) {
    QString out;
    int bytes = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A character outside the basic plane takes two UTF-16 units. Both are taken together,
        // since half a pair has no UTF-8 form of its own.
        const bool pair = line.at(i).isHighSurrogate() && i + 1 < line.size();
        const QString c = line.mid(i, pair ? 2 : 1);
        // The limit counts UTF-8 bytes, not QString units: "ñ" is one unit but two bytes.
        const int size = int(c.toUtf8().size());
        if (bytes + size > 75) {
            out += QLatin1String("\r\n ");
            // The blank that opens a continuation line counts towards its 75 bytes. A line of 80
            // ASCII characters becomes 75, then the blank and the other 5.
            bytes = 1;
        }
        out += c;
        bytes += size;
        if (pair) ++i;
    }
    return out;
}

// Converts to `zone` first and writes no offset, so the digits are local time there: 09:05 ends in
// T090500. The quoted T in the format is literal.
QString stamp(const QDateTime& time, const QTimeZone& zone) {
    return time.toTimeZone(zone).toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
}

// The first non-empty line, cut to 60 characters.
QString summaryOf(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.first().left(60);
}

// Maps one detection to an action, or to nullopt when the value its type needs is absent. `text`
// must be the very string the detector read, because d.start and d.length index into it.
std::optional<ClipAction> actionOf(const DetectedData& d, const QString& text,
                                   const QString& summary) {
    switch (d.type) {
        case DetectedData::Type::address:
            return ClipAction::map(text.mid(d.start, d.length));
        case DetectedData::Type::phoneNumber:
            if (d.phoneNumber) return ClipAction::call(*d.phoneNumber);
            break;
        case DetectedData::Type::transitInformation:
            if (d.flight) {
                // With an airline the payload is airline, blank, flight; without one it is the
                // flight alone.
                return ClipAction::flight(d.airline ? *d.airline + QLatin1Char(' ') + *d.flight
                                                    : *d.flight);
            }
            break;
        case DetectedData::Type::date:
            // The event is named after the first line of the whole text, not after the matched
            // date.
            if (d.date) return ClipAction::calendar(*d.date, summary);
            break;
        case DetectedData::Type::link:
            if (d.url && d.url->scheme().startsWith(QLatin1String("http")))
                return ClipAction::open(*d.url);
            break;
        case DetectedData::Type::other:
            break;
    }
    return std::nullopt;
}

}  // namespace

// Reached only through the factories below. Each fills the fields its case uses and leaves the
// others default-constructed, so the defaulted operator== compares just the case and its payload.
ClipAction::ClipAction(Case kind, QString text, QDateTime date, QUrl url)
    : kind_(kind), text_(std::move(text)), date_(std::move(date)), url_(std::move(url)) {}

ClipAction ClipAction::map(const QString& address) {
    return {Case::map, address, {}, {}};
}
ClipAction ClipAction::calendar(const QDateTime& date, const QString& summary) {
    return {Case::calendar, summary, date, {}};
}
ClipAction ClipAction::call(const QString& number) {
    return {Case::call, number, {}, {}};
}
ClipAction ClipAction::open(const QUrl& url) {
    return {Case::open, {}, {}, url};
}
ClipAction ClipAction::flight(const QString& flight) {
    return {Case::flight, flight, {}, {}};
}
ClipAction ClipAction::copyText(const QString& text) {
    return {Case::copyText, text, {}, {}};
}

// Depends on the case alone, never on the payload. detect() relies on that to tell duplicates, so
// two cases translated to the same title would count as one there.
QString ClipAction::title() const {
    switch (kind_) {
        case Case::map:
            return QCoreApplication::translate("ClipAction", "Mapas");
        case Case::calendar:
            return QCoreApplication::translate("ClipAction", "Calendario");
        case Case::call:
            return QCoreApplication::translate("ClipAction", "Llamar");
        case Case::open:
            return QCoreApplication::translate("ClipAction", "Abrir");
        case Case::flight:
            return QCoreApplication::translate("ClipAction", "Vuelo");
        case Case::copyText:
            return QCoreApplication::translate("ClipAction", "Copiar texto");
    }
    return {};
}

QList<ClipAction> Clip::actions() const {
    return actions(DataDetector::system());
}

QList<ClipAction> Clip::actions(const DataDetector& detector) const {
    switch (kind) {
        case Kind::text:
            return ClipActions::detect(text.value_or(QString()), 3, detector);
        case Kind::url: {
            if (!text) return {};
            // Parsed without the detector, so a URL clip keeps its action even where detection is
            // unavailable.
            const QUrl url(*text, QUrl::StrictMode);
            // A bare host name parses as a valid relative URL, hence the separate test for a
            // scheme.
            if (!url.isValid() || url.scheme().isEmpty()) return {};
            return {ClipAction::open(url)};
        }
        case Kind::image: {
            if (!ocr || ocr->isEmpty()) return {};
            // Copying the recognised text comes first and needs no detector. With at most 2
            // detected actions after it, an image offers no more than the 3 a text clip can.
            return QList<ClipAction>{ClipAction::copyText(*ocr)} +
                   ClipActions::detect(*ocr, 2, detector);
        }
        case Kind::files:
            return {};
    }
    return {};
}

namespace ClipActions {

QList<ClipAction> detect(const QString& text, int limit, const DataDetector& detector) {
    QList<ClipAction> kept;
    // A limit of zero or less has to be caught here, because the loop tests the size only after
    // appending.
    if (!detector.available() || limit <= 0) return kept;
    qsizetype read = std::min(text.size(), detectedPrefix);
    // Steps back when the cut would split a surrogate pair. With a pair at units 19,999 and
    // 20,000, `read` drops from 20,000 to 19,999 and the whole character is left out.
    if (read < text.size() && text.at(read).isLowSurrogate()) --read;
    const QString head = text.left(read);
    const QString summary = summaryOf(head);
    for (const DetectedData& d : detector.matches(head)) {
        const std::optional<ClipAction> action = actionOf(d, head, summary);
        if (!action) continue;
        // Compares titles, not payloads: of two phone numbers in a text only the first gets an
        // action.
        const bool seen = std::any_of(kept.cbegin(), kept.cend(), [&](const ClipAction& a) {
            return a.title() == action->title();
        });
        if (seen) continue;
        kept.append(*action);
        if (kept.size() >= limit) break;
    }
    return kept;
}

QList<ClipAction> detect(const QString& text, int limit) {
    return detect(text, limit, DataDetector::system());
}

IcsContext IcsContext::current() {
    return {QDateTime::currentDateTime(), QUuid::createUuid(), QTimeZone::systemTimeZone()};
}

// Everything that varies from call to call comes in through `context`, so equal arguments give
// equal text. The end is 3600 seconds after the start. The summary is escaped before it is folded,
// because escaping adds bytes that the line limit must count.
QString ics(const QDateTime& date, const QString& summary, const IcsContext& context) {
    const QStringList lines{
        QStringLiteral("BEGIN:VCALENDAR"),
        QStringLiteral("VERSION:2.0"),
        QStringLiteral("PRODID:-//Quentar//Ordivo//ES"),
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:") + Json::uuidString(context.uid) + QStringLiteral("@ordivo"),
        QStringLiteral("DTSTAMP:") + stamp(context.now, context.zone),
        QStringLiteral("DTSTART:") + stamp(date, context.zone),
        QStringLiteral("DTEND:") + stamp(date.addSecs(3600), context.zone),
        folded(QStringLiteral("SUMMARY:") + escapedText(summary)),
        QStringLiteral("END:VEVENT"),
        QStringLiteral("END:VCALENDAR"),
    };
    return lines.join(QLatin1String("\r\n"));
}

QString ics(const QDateTime& date, const QString& summary) {
    return ics(date, summary, IcsContext::current());
}

QUrl mapUrl(const QString& address) {
    QUrl url(QStringLiteral("http://maps.google.com/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), address);
    url.setQuery(query);
    return url;
}

// The word "vuelo" goes before the flight in the search, so a short code is not looked up alone.
QUrl flightUrl(const QString& flight) {
    QUrl url(QStringLiteral("https://www.google.com/search"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), QStringLiteral("vuelo ") + flight);
    url.setQuery(query);
    return url;
}

// Keeps only digits and plus signs: "+34 600-12" becomes tel:+3460012.
QUrl callUrl(const QString& number) {
    QString dialled;
    for (const QChar c : number) {
        if (c.isDigit() || c == QLatin1Char('+')) dialled += c;
    }
    return QUrl(QStringLiteral("tel:") + dialled, QUrl::StrictMode);
}

// Runs one action through the current platform. The cases that build something first, the calendar
// file and the tel URL, open nothing if that step fails.
void perform(const ClipAction& action) {
    Platform& platform = Platform::current();
    Applications& apps = platform.apps();
    switch (action.kind()) {
        case ClipAction::Case::map:
            apps.openUrl(mapUrl(action.text()));
            break;
        case ClipAction::Case::calendar: {
            // Eight characters of a fresh UUID give each event a file of its own, so a calendar
            // still reading an earlier one does not find it replaced.
            const QString name = QStringLiteral("Ordivo-") +
                                 Json::uuidString(QUuid::createUuid()).left(8) +
                                 QStringLiteral(".ics");
            const QString path = QDir(QDir::tempPath()).filePath(name);
            if (Json::writeFileAtomically(path, ics(action.date(), action.text()).toUtf8()))
                apps.openUrl(QUrl::fromLocalFile(path));
            break;
        }
        case ClipAction::Case::call: {
            const QUrl url = callUrl(action.text());
            if (url.isValid()) apps.openUrl(url);
            break;
        }
        case ClipAction::Case::open:
            apps.openUrl(action.url());
            break;
        case ClipAction::Case::flight:
            apps.openUrl(flightUrl(action.text()));
            break;
        case ClipAction::Case::copyText: {
            Pasteboard& board = platform.pasteboard();
            // Clearing has to come before setString, or it would take the new text away again.
            board.clearContents();
            board.setString(action.text());
            break;
        }
    }
}

}  // namespace ClipActions

}  // namespace ordivo
