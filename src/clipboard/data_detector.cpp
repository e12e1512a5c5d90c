#include "clipboard/data_detector.h"

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <QRegularExpression>
#include <algorithm>

namespace ordivo {

namespace {

using i18n::phonenumbers::PhoneNumberMatch;
using i18n::phonenumbers::PhoneNumberMatcher;
using i18n::phonenumbers::PhoneNumberUtil;

// Whether [start, start + length) meets any kept finding.
bool overlaps(const QList<DetectedData>& kept, const DetectedData& d) {
    return std::any_of(kept.cbegin(), kept.cend(), [&](const DetectedData& k) {
        return d.start < k.start + k.length && k.start < d.start + d.length;
    });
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
    std::stable_sort(all.begin(), all.end(), [](const DetectedData& a, const DetectedData& b) {
        if (a.start != b.start) return a.start < b.start;
        return a.length > b.length;
    });
    QList<DetectedData> kept;
    for (const DetectedData& d : std::as_const(all)) {
        if (!overlaps(kept, d)) kept.append(d);
    }
    return kept;
}

namespace DetectorRules {

// The phone-number library works on UTF-8 bytes; positions come back in the
// text's own units.
QList<DetectedData> phoneNumbers(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string input(utf8.constData(), std::size_t(utf8.size()));
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    QList<DetectedData> out;
    for (const char* region : {"ES", "US"}) {
        PhoneNumberMatcher matcher(util, input, region, PhoneNumberMatcher::VALID, 20);
        PhoneNumberMatch match;
        while (matcher.HasNext() && matcher.Next(&match)) {
            DetectedData d;
            d.type = DetectedData::Type::phoneNumber;
            d.start = QString::fromUtf8(utf8.left(match.start())).size();
            d.phoneNumber = QString::fromStdString(match.raw_string());
            d.length = d.phoneNumber->size();
            if (!overlaps(out, d)) out.append(d);
        }
    }
    return out;
}

QList<DetectedData> links(const QString& text) {
    static const QRegularExpression candidate(
        QStringLiteral(
            R"((?<![\w@.])(?:(?:https?://|www\.)[^\s<>"]+|[\w.+-]+@[\w-]+(?:\.[\w-]+)+))"),
        QRegularExpression::CaseInsensitiveOption);
    QList<DetectedData> out;
    auto it = candidate.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString found = m.captured();
        // Sentence punctuation after a link is not part of it.
        while (!found.isEmpty()) {
            const QChar last = found.back();
            const bool unbalanced = last == QLatin1Char(')') &&
                                    found.count(QLatin1Char('(')) < found.count(QLatin1Char(')'));
            if (!QStringLiteral(".,;:!?]}'»").contains(last) && !unbalanced) break;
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
