#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

namespace ordivo {

class DataDetector;

// A one-click action that a clip's content offers. Equal when the case and
// its payload are.
class ClipAction {
  public:
    enum class Case { map, calendar, call, open, flight, copyText };

    static ClipAction map(const QString& address);
    static ClipAction calendar(const QDateTime& date, const QString& summary);
    static ClipAction call(const QString& number);
    static ClipAction open(const QUrl& url);
    static ClipAction flight(const QString& flight);
    static ClipAction copyText(const QString& text);

    Case kind() const { return kind_; }
    // The address, summary, number, flight or text.
    const QString& text() const { return text_; }
    const QDateTime& date() const { return date_; }
    const QUrl& url() const { return url_; }
    // The chip's title.
    QString title() const;

    bool operator==(const ClipAction&) const = default;

  private:
    ClipAction(Case kind, QString text, QDateTime date, QUrl url);
    Case kind_;
    QString text_;
    QDateTime date_;
    QUrl url_;
};

namespace ClipActions {

// The detector reads this many UTF-16 units from the start of a text: the
// actions of a long clip come from its beginning, and a card stays quick to
// draw whatever was copied.
inline constexpr qsizetype detectedPrefix = 20'000;

// The actions of the data found in `text`, in the order it appears, at most
// one per title and at most `limit`.
QList<ClipAction> detect(const QString& text, int limit, const DataDetector& detector);
QList<ClipAction> detect(const QString& text, int limit);

// What a calendar file is made with besides the event: the time stamp, the
// event's identity and the zone its floating local times are written in.
struct IcsContext {
    QDateTime now;
    QUuid uid;
    QTimeZone zone;
    // The current time, a new identity and the user's time zone.
    static IcsContext current();
};
// A one-hour event at `date`, as iCalendar text.
QString ics(const QDateTime& date, const QString& summary, const IcsContext& context);
QString ics(const QDateTime& date, const QString& summary);

// Carries the action out: opens the map, the calendar file, the dialler, the
// link or the flight search, or copies the text.
void perform(const ClipAction& action);

// The addresses `perform` opens.
QUrl mapUrl(const QString& address);
QUrl flightUrl(const QString& flight);
QUrl callUrl(const QString& number);

}  // namespace ClipActions

}  // namespace ordivo
