// Flights and street addresses in Spanish and English text.
#include <QRegularExpression>

#include "clipboard/data_detector.h"

namespace ordivo::DetectorRules {

namespace {

struct Airline {
    const char* code;
    const char* name;
};

// Carriers whose codes are read as flights without the word "vuelo" or
// "flight" before them.
constexpr Airline kAirlines[] = {
    {"IB", "Iberia"},
    {"I2", "Iberia Express"},
    {"VY", "Vueling"},
    {"UX", "Air Europa"},
    {"V7", "Volotea"},
    {"NT", "Binter"},
    {"YW", "Air Nostrum"},
    {"FR", "Ryanair"},
    {"U2", "easyJet"},
    {"BA", "British Airways"},
    {"LH", "Lufthansa"},
    {"AF", "Air France"},
    {"KL", "KLM"},
    {"TP", "TAP Air Portugal"},
    {"AZ", "ITA Airways"},
    {"LX", "Swiss"},
    {"SN", "Brussels Airlines"},
    {"EI", "Aer Lingus"},
    {"AA", "American Airlines"},
    {"DL", "Delta"},
    {"UA", "United"},
    {"AC", "Air Canada"},
    {"AM", "Aeroméxico"},
    {"AV", "Avianca"},
    {"LA", "LATAM"},
    {"AR", "Aerolíneas Argentinas"},
    {"EK", "Emirates"},
    {"QR", "Qatar Airways"},
    {"TK", "Turkish Airlines"},
    {"W6", "Wizz Air"},
};

std::optional<QString> airlineCoded(const QString& code) {
    for (const Airline& a : kAirlines) {
        if (code == QLatin1String(a.code)) return QString::fromUtf8(a.name);
    }
    return std::nullopt;
}

const QRegularExpression& flightPattern() {
    static const QRegularExpression re(
        QStringLiteral(
            R"((?:\b(vuelo|flight)\s+(?:n(?:º|o\.?|úm\.?)\s*)?)?\b([A-Z][A-Z0-9]|[0-9][A-Z])\s?(\d{1,4})\b)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Street types that open a Spanish address, and those that close the
// street's name in an English one.
const QString kSpanishStreet = QStringLiteral(
    R"((?:calle|c/|avenida|avda\.?|av\.|plaza|pza\.?|paseo|pº|camino|carretera|ctra\.?|ronda|)"
    R"(travesía|glorieta|rambla|carrer|vía|via))");
const QString kEnglishStreet = QStringLiteral(
    R"((?:street|st|avenue|ave|road|rd|boulevard|blvd|lane|ln|drive|dr|way|court|ct|place|pl|)"
    R"(square|sq|terrace|close|crescent))");

}  // namespace

QList<DetectedData> flights(const QString& text) {
    QList<DetectedData> out;
    auto it = flightPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const bool named = !m.captured(1).isEmpty();
        const std::optional<QString> airline = airlineCoded(m.captured(2));
        if (!named && !airline) continue;
        DetectedData d;
        d.type = DetectedData::Type::transitInformation;
        d.start = m.capturedStart();
        d.length = m.capturedLength();
        d.airline = airline;
        d.flight = m.captured(2) + m.captured(3);
        out.append(d);
    }
    return out;
}

// One line only: a street type, its name, the house number, then optionally
// ", 28013 Madrid" or ", London" / ", Springfield, IL 62704".
QList<DetectedData> addresses(const QString& text) {
    static const QRegularExpression spanish(
        QStringLiteral(
            R"((?<![\w/])%1\s+(?:de\s+(?:la\s+|los\s+|las\s+)?|del\s+)?)"
            R"([\p{L}][\p{L}'.-]*(?:[ \t]+[\p{L}][\p{L}'.-]*){0,4},?[ \t]+)"
            R"((?:n(?:º|o\.?|úm\.?)[ \t]*)?\d{1,4}[a-zA-Z]?\b)"
            R"((?:,?[ \t]+\d{1,2}º?[ \t]*[A-Za-z]?\b)?)"
            R"((?:,[ \t]*(?:\d{5}[ \t]+)?[\p{Lu}][\p{L}-]*(?:[ \t]+[\p{Lu}][\p{L}-]*){0,2})?)")
            .arg(kSpanishStreet),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression english(
        QStringLiteral(R"(\b\d{1,5}[ \t]+(?:[\p{Lu}][\p{L}'.-]*[ \t]+){1,4}%1\b\.?)"
                       R"((?:,[ \t]*[\p{Lu}][\p{L}-]*(?:[ \t]+[\p{Lu}][\p{L}-]*){0,2})?)"
                       R"((?:,?[ \t]+[A-Z]{2}[ \t]+\d{5}(?:-\d{4})?\b)?)")
            .arg(QStringLiteral("(?i:%1)").arg(kEnglishStreet)),
        QRegularExpression::UseUnicodePropertiesOption);
    QList<DetectedData> out;
    for (const QRegularExpression* re : {&spanish, &english}) {
        auto it = re->globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            DetectedData d;
            d.type = DetectedData::Type::address;
            d.start = m.capturedStart();
            d.length = m.capturedLength();
            out.append(d);
        }
    }
    return out;
}

}  // namespace ordivo::DetectorRules
