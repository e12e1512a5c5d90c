#include "clipboard/data_detector.h"

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <map>
#include <numeric>
#include <vector>

namespace ordivo {

namespace {

using i18n::phonenumbers::PhoneNumberMatch;
using i18n::phonenumbers::PhoneNumberMatcher;
using i18n::phonenumbers::PhoneNumberUtil;

// The stretches of text that kept findings cover, by start; kept findings
// never overlap, so only the neighbours of a new one can meet it.
class DetectorCoverage {
  public:
    // Whether [start, start + length) meets a stretch; if not, it becomes one.
    bool take(qsizetype start, qsizetype length) {
        const qsizetype end = start + length;
        auto after = ends_.upper_bound(start);
        if (after != ends_.end() && after->first < end) return false;
        if (after != ends_.begin() && std::prev(after)->second > start) return false;
        ends_.emplace(start, end);
        return true;
    }

  private:
    std::map<qsizetype, qsizetype> ends_;
};

// The stretches of a text worth the phone-number library's time, as (start,
// length): the digits with what stands up to eight characters around them.
// No number is written without digits or with eight other characters between
// two of them, and the library reads a long text slowly even where it holds
// none.
QList<std::pair<qsizetype, qsizetype>> phoneStretches(const QString& text) {
    constexpr qsizetype kGap = 8;
    QList<std::pair<qsizetype, qsizetype>> out;
    qsizetype first = -1;
    qsizetype last = -1;
    const auto close = [&] {
        const qsizetype from = std::max<qsizetype>(0, first - kGap);
        const qsizetype to = std::min<qsizetype>(text.size(), last + 1 + kGap);
        if (!out.isEmpty() && out.last().first + out.last().second >= from) {
            out.last().second = to - out.last().first;
        } else {
            out.append({from, to - from});
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isDigit()) continue;
        if (first >= 0 && i - last > kGap) close();
        if (first < 0 || i - last > kGap) first = i;
        last = i;
    }
    if (first >= 0) close();
    return out;
}

}  // namespace

const DataDetector& DataDetector::system() {
    // Stateless: the current time is read at every call.
    static const RuleDataDetector detector;
    return detector;
}

RuleDataDetector::RuleDataDetector(std::optional<QDateTime> now, QTimeZone zone)
    : now_(std::move(now)), zone_(std::move(zone)) {}

// Earlier findings win; at one start the longer one, then the family listed
// first (a link over the date or number inside it).
QList<DetectedData> RuleDataDetector::matches(const QString& text) const {
    const QDateTime now = now_.value_or(QDateTime::currentDateTime()).toTimeZone(zone_);
    QList<DetectedData> all;
    all += DetectorRules::links(text);
    all += DetectorRules::addresses(text);
    all += DetectorRules::dates(text, now, zone_);
    all += DetectorRules::flights(text);
    all += DetectorRules::phoneNumbers(text);
    // Sorted by position in the list: the findings themselves are large.
    std::vector<qsizetype> order(std::size_t(all.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&all](qsizetype i, qsizetype j) {
        const DetectedData& a = all[i];
        const DetectedData& b = all[j];
        if (a.start != b.start) return a.start < b.start;
        return a.length > b.length;
    });
    // In order of start, a finding meets a kept one only if it starts
    // before the end of the last one kept.
    QList<DetectedData> kept;
    qsizetype keptEnd = std::numeric_limits<qsizetype>::min();
    for (const qsizetype i : order) {
        const DetectedData& d = all[i];
        if (!kept.isEmpty() && d.start < keptEnd) continue;
        kept.append(d);
        keptEnd = d.start + d.length;
    }
    return kept;
}

namespace DetectorRules {

// The phone-number library works on UTF-8 bytes; positions come back in the
// text's own units.
QList<DetectedData> phoneNumbers(const QString& text) {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    QList<DetectedData> out;
    DetectorCoverage covered;
    for (const auto& [from, length] : phoneStretches(text)) {
        const QByteArray utf8 = text.mid(from, length).toUtf8();
        const std::string input(utf8.constData(), std::size_t(utf8.size()));
        for (const char* region : {"ES", "US"}) {
            PhoneNumberMatcher matcher(util, input, region, PhoneNumberMatcher::VALID, 20);
            PhoneNumberMatch match;
            // Matches come in order: the units before each are counted from
            // the previous one on.
            int bytesSeen = 0;
            qsizetype unitsSeen = 0;
            while (matcher.HasNext() && matcher.Next(&match)) {
                DetectedData d;
                d.type = DetectedData::Type::phoneNumber;
                unitsSeen +=
                    QString::fromUtf8(utf8.mid(bytesSeen, match.start() - bytesSeen)).size();
                bytesSeen = match.start();
                d.start = from + unitsSeen;
                d.phoneNumber = QString::fromStdString(match.raw_string());
                d.length = d.phoneNumber->size();
                if (covered.take(d.start, d.length)) out.append(d);
            }
        }
    }
    return out;
}

QList<DetectedData> links(const QString& text) {
    static const QRegularExpression candidate(
        QStringLiteral(
            // A mail address starts where its run of name characters does
            // (never again after each "+" or "-" of a run that failed).
            R"((?<![\w@.])(?:https?://|www\.)[^\s<>"]++|(?<![\w@.+-])[\w.+-]++@[\w-]+(?:\.[\w-]+)+)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<DetectedData> out;
    auto it = candidate.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString found = m.captured();
        // Sentence punctuation after a link is not part of it.
        qsizetype opening = found.count(QLatin1Char('('));
        qsizetype closing = found.count(QLatin1Char(')'));
        while (!found.isEmpty()) {
            const QChar last = found.back();
            const bool unbalanced = last == QLatin1Char(')') && opening < closing;
            if (!QStringLiteral(".,;:!?]}'»").contains(last) && !unbalanced) break;
            if (last == QLatin1Char('(')) --opening;
            if (last == QLatin1Char(')')) --closing;
            found.chop(1);
        }
        QUrl url;
        if (found.contains(QLatin1Char('@')) && !found.contains(QLatin1String("://"))) {
            url = QUrl(QStringLiteral("mailto:") + found, QUrl::StrictMode);
        } else if (found.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
            url = QUrl(QStringLiteral("http://") + found, QUrl::StrictMode);
        } else {
            url = QUrl(found, QUrl::StrictMode);
        }
        if (!url.isValid() || (url.scheme() != QLatin1String("mailto") && url.host().isEmpty()))
            continue;
        DetectedData d;
        d.type = DetectedData::Type::link;
        d.start = m.capturedStart();
        d.length = found.size();
        d.url = url;
        out.append(d);
    }
    return out;
}

}  // namespace DetectorRules

}  // namespace ordivo
