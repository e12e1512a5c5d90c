#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <optional>

namespace ordivo {

// One piece of structured data found in a text.
struct DetectedData {
    enum class Type { date, address, link, phoneNumber, transitInformation, other };
    Type type = Type::other;
    // The matched characters, in UTF-16 code units of the text.
    qsizetype start = 0;
    qsizetype length = 0;
    std::optional<QDateTime> date;
    std::optional<QString> phoneNumber;
    std::optional<QUrl> url;
    // Transit information: the airline's name and the flight's designator.
    std::optional<QString> airline;
    std::optional<QString> flight;

    bool operator==(const DetectedData&) const = default;
};

// Finds dates, addresses, links, phone numbers and flights in free text.
class DataDetector {
  public:
    virtual ~DataDetector() = default;
    // False when the detector cannot work here (then nothing is detected).
    virtual bool available() const { return true; }
    // What the text holds, in the order it appears; findings never overlap.
    virtual QList<DetectedData> matches(const QString& text) const = 0;

    // The rule-based detector below, reading dates against the current
    // time in the user's time zone.
    static const DataDetector& system();
};

// Spanish and English forms:
// - phone numbers: the phone-number library's matcher, for Spain and then
//   for the United States (so national forms of both count), international
//   forms with "+" for every country;
// - links: "http(s)://", "www." and mail addresses, checked by QUrl;
// - dates: day, month name and year in both languages ("3 de mayo de 2025",
//   "May 3, 2025", "3 May"), numeric dates (day first, month first when the
//   first number cannot be a month), ISO dates, each with an optional time
//   after it ("a las 18:30", "at 6:30 pm", "18h"); a date without a year is
//   the next such day from `now`; a date without a time is at 12:00;
// - flights: an airline's code from a table of common carriers followed by
//   a number ("IB 3166"), or any two-character code after "vuelo"/"flight";
// - addresses: one line that starts with a street type in Spanish ("Calle",
//   "C/", "Avenida", "Plaza", "Paseo"…) or has a number before an English
//   street type ("221 Baker Street"), with the house number, and optionally
//   a postal code and a town after commas. Addresses without a street type
//   ("Gran Vía 28"), post-office boxes and addresses spread over several
//   lines are not found.
class RuleDataDetector final : public DataDetector {
  public:
    explicit RuleDataDetector(std::optional<QDateTime> now = std::nullopt,
                              QTimeZone zone = QTimeZone::systemTimeZone());
    QList<DetectedData> matches(const QString& text) const override;

  private:
    std::optional<QDateTime> now_;
    QTimeZone zone_;
};

namespace DetectorRules {
// Each family of rules alone, over the whole text (data_rules.cpp).
QList<DetectedData> phoneNumbers(const QString& text);
QList<DetectedData> links(const QString& text);
QList<DetectedData> dates(const QString& text, const QDateTime& now, const QTimeZone& zone);
QList<DetectedData> flights(const QString& text);
QList<DetectedData> addresses(const QString& text);
}  // namespace DetectorRules

}  // namespace ordivo
