// The actions a clip offers: their choice over a scripted detector, the
// real detector's findings in Spanish and English, the calendar file, and
// carrying an action out.
#include <gtest/gtest.h>

#include <QFile>
#include <QUrlQuery>
#include <algorithm>
#include <string>
#include <vector>

#include "clipboard/clip.h"
#include "clipboard/clip_actions.h"
#include "clipboard/data_detector.h"
#include "clipboard/hostile_texts.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;
using Type = DetectedData::Type;

namespace {

// Answers what the test scripts, whatever the text.
class ScriptedDetector final : public DataDetector {
  public:
    // Passing false for `available` gives a detector that has findings but says it cannot be used.
    explicit ScriptedDetector(QList<DetectedData> found, bool available = true)
        : found_(std::move(found)), available_(available) {}
    bool available() const override { return available_; }
    // The text is ignored, so a test must itself choose positions that fit the text it passes
    // along.
    QList<DetectedData> matches(const QString&) const override { return found_; }

  private:
    QList<DetectedData> found_;
    bool available_;
};

// Fixed in UTC, so comparisons do not depend on the time zone of the machine.
const QDateTime kMay3 = QDateTime(QDate(2025, 5, 3), QTime(18, 30), QTimeZone::utc());

// Fills in only the value that belongs to the type. Phone numbers and links carry their start, so
// two findings can be told apart: a phone at 30 becomes "+34 612 34 56 30". An address gets no
// value, because its text is cut out by start and length.
DetectedData at(Type type, qsizetype start, qsizetype length) {
    DetectedData d;
    d.type = type;
    d.start = start;
    d.length = length;
    if (type == Type::date) d.date = kMay3;
    if (type == Type::phoneNumber) d.phoneNumber = QStringLiteral("+34 612 34 56 %1").arg(start);
    if (type == Type::link) d.url = QUrl(QStringLiteral("https://ejemplo.es/%1").arg(start));
    if (type == Type::transitInformation) d.flight = QStringLiteral("IB3166");
    return d;
}

using Titles = std::vector<std::string>;
// Standard strings, so that GoogleTest prints readable titles when a comparison fails.
Titles titles(const QList<ClipAction>& actions) {
    Titles out;
    for (const ClipAction& a : actions) out.push_back(a.title().toStdString());
    return out;
}

// For an image the text is what was recognised in it; any other kind holds it directly. Leaving it
// out means no text at all, which is not the same as an empty one.
Clip clip(Clip::Kind kind, std::optional<QString> text = std::nullopt) {
    Clip c;
    c.kind = kind;
    if (kind == Clip::Kind::image) {
        c.ocr = text;
    } else {
        c.text = text;
    }
    return c;
}

}  // namespace

TEST(ClipActionsTest, ChoiceOverScriptedFindings) {
    // The address fills the first 13 characters and the date the 12 that start at 14, after the
    // line break.
    const QString text = QStringLiteral("Calle Mayor 5\nel 3 de mayo\nllama al 612");
    DetectedData mail = at(Type::link, 0, 4);
    // Replaces the web address the helper gave with a mail one, so the finding is still a link but
    // not one to open.
    mail.url = QUrl(QStringLiteral("mailto:ana@ejemplo.es"));
    DetectedData busStop = at(Type::transitInformation, 0, 3);
    // A transit finding without a flight number.
    busStop.flight.reset();
    // Actions keep the detector's order, not the order in the text: in the first row the phone at
    // 30 comes before the date at 14. A second phone would repeat "Llamar" and is dropped. In the
    // second row the link comes fourth, past the limit of three.
    struct Case {
        const char* why;
        QList<DetectedData> found;
        int limit;
        Titles expected;
    } cases[] = {
        {"detector order, one per title",
         {at(Type::address, 0, 13), at(Type::phoneNumber, 30, 3), at(Type::date, 14, 12),
          at(Type::phoneNumber, 40, 3)},
         3,
         {"Mapas", "Llamar", "Calendario"}},
        {"the limit cuts",
         {at(Type::date, 0, 1), at(Type::address, 2, 1), at(Type::phoneNumber, 4, 1),
          at(Type::link, 6, 1)},
         3,
         {"Calendario", "Mapas", "Llamar"}},
        {"limit two",
         {at(Type::link, 0, 1), at(Type::transitInformation, 2, 1), at(Type::date, 4, 1)},
         2,
         {"Abrir", "Vuelo"}},
        {"mail links, other transit and other data give nothing",
         {mail, busStop, at(Type::other, 0, 1)},
         3,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(titles(ClipActions::detect(text, c.limit, ScriptedDetector(c.found))),
                  c.expected);
    }
    // The first phone number is the one called; the summary is the first line.
    const QList<ClipAction> first = ClipActions::detect(
        text, 3,
        ScriptedDetector({at(Type::phoneNumber, 30, 3), at(Type::phoneNumber, 40, 3),
                          at(Type::address, 0, 13), at(Type::date, 14, 12)}));
    // Stops here if the count is wrong, before the three actions are indexed.
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0], ClipAction::call(QStringLiteral("+34 612 34 56 30")));
    EXPECT_EQ(first[1], ClipAction::map(QStringLiteral("Calle Mayor 5")));
    // The date stands in the second line, yet the event is named after the first.
    EXPECT_EQ(first[2], ClipAction::calendar(kMay3, QStringLiteral("Calle Mayor 5")));
    // A detector that is not available gives no actions, even though this one has a date to
    // report.
    EXPECT_TRUE(
        ClipActions::detect(text, 3, ScriptedDetector({at(Type::date, 0, 1)}, false)).isEmpty());
}

TEST(ClipActionsTest, ActionsByKindOfClip) {
    // Reports three findings for any text at all, so an empty result below comes from the kind of
    // clip and not from a lack of findings.
    const ScriptedDetector phone(
        {at(Type::phoneNumber, 0, 3), at(Type::date, 4, 1), at(Type::address, 6, 1)});
    // Copying the text comes first and takes one of three places, so only two findings follow and
    // the address is left out.
    EXPECT_EQ(titles(clip(Clip::Kind::image, QStringLiteral("texto")).actions(phone)),
              (Titles{"Copiar texto", "Llamar", "Calendario"}));
    EXPECT_EQ(clip(Clip::Kind::image, QStringLiteral("texto")).actions(phone).first(),
              ClipAction::copyText(QStringLiteral("texto")));
    // An image read without result and an image not read yet both offer nothing, not even copying.
    EXPECT_TRUE(clip(Clip::Kind::image, QString()).actions(phone).isEmpty());
    EXPECT_TRUE(clip(Clip::Kind::image).actions(phone).isEmpty());
    // A text clip has no copy action of its own, so all three places go to findings.
    EXPECT_EQ(titles(clip(Clip::Kind::text, QStringLiteral("x")).actions(phone)),
              (Titles{"Llamar", "Calendario", "Mapas"}));
    // A link clip offers only its own address; the detector's phone, date and address do not
    // appear.
    EXPECT_EQ(clip(Clip::Kind::url, QStringLiteral("https://ejemplo.es/a")).actions(phone),
              QList<ClipAction>{ClipAction::open(QUrl(QStringLiteral("https://ejemplo.es/a")))});
    // The bracket opens an IPv6 host that is never closed, so the address is invalid and there is
    // nothing to open.
    EXPECT_TRUE(clip(Clip::Kind::url, QStringLiteral("http://[roto")).actions(phone).isEmpty());
    EXPECT_TRUE(clip(Clip::Kind::url).actions(phone).isEmpty());
    Clip files = clip(Clip::Kind::files);
    files.files = QStringList{QStringLiteral("/tmp/a")};
    EXPECT_TRUE(files.actions(phone).isEmpty());
}

// However long the clip, the detector reads only its start: a copied log
// file must not stall the clip fan while its cards are drawn.
TEST(ClipActionsTest, DetectorReadsOnlyTheStartOfALongText) {
    // Notes the length of the longest text it is given, then lets the system's detector do the
    // work. `matches()` is const, hence the mutable member.
    class LengthRecorder final : public DataDetector {
      public:
        mutable qsizetype longest = 0;
        QList<DetectedData> matches(const QString& text) const override {
            longest = std::max(longest, text.size());
            return DataDetector::system().matches(text);
        }
    };
    // One link at each end of a million spaces. The second would be dropped anyway for repeating
    // the title "Abrir", so the recorded length is what proves the text was cut.
    const QString text = QStringLiteral("https://uno.es\n") + QString(1'000'000, QLatin1Char(' ')) +
                         QStringLiteral("\nhttps://dos.es");
    LengthRecorder detector;
    EXPECT_EQ(clip(Clip::Kind::text, text).actions(detector),
              QList<ClipAction>{ClipAction::open(QUrl(QStringLiteral("https://uno.es")))});
    EXPECT_LE(detector.longest, 20'000);
}

// The rule-based detector on Spanish and English text, with "now" fixed.
TEST(ClipActionsTest, RealDetectorFindsSpanishAndEnglishData) {
    const QTimeZone zone(QByteArrayLiteral("Europe/Madrid"));
    // Both "now" and the zone are passed in, so dates without a year come out the same whenever
    // the test runs.
    const RuleDataDetector detector(QDateTime(QDate(2025, 3, 10), QTime(9, 0), zone), zone);
    // Expected times are built in the detector's own zone, so a row can be read as the hour
    // written in its text.
    const auto local = [&](int y, int mo, int d, int h, int mi) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), zone);
    };
    // A date without an hour is set at noon, so 15/04/2025, read day first, becomes 12:00 on 15
    // April. "18h" gives 18:00 and "7:15 pm" gives 19:15. From 10 March 2025 the coming 2 February
    // is in 2026. "tomorrow" alone makes no calendar action.
    struct Case {
        const char* text;
        QList<ClipAction> expected;
    } cases[] = {
        {"Llámame al 612 34 56 78 o al 91 123 45 67",
         {ClipAction::call(QStringLiteral("612 34 56 78"))}},
        {"Call me at (415) 555-0132 tomorrow",
         {ClipAction::call(QStringLiteral("(415) 555-0132"))}},
        {"Oficina: +44 20 7946 0958", {ClipAction::call(QStringLiteral("+44 20 7946 0958"))}},
        {"Reunión el 3 de mayo de 2025 a las 18:30",
         {ClipAction::calendar(local(2025, 5, 3, 18, 30),
                               QStringLiteral("Reunión el 3 de mayo de 2025 a las 18:30"))}},
        {"Dinner on May 3, 2025 at 7:15 pm",
         {ClipAction::calendar(local(2025, 5, 3, 19, 15),
                               QStringLiteral("Dinner on May 3, 2025 at 7:15 pm"))}},
        {"Entrega 15/04/2025",
         {ClipAction::calendar(local(2025, 4, 15, 12, 0), QStringLiteral("Entrega 15/04/2025"))}},
        {"Due 2025-04-15 18h",
         {ClipAction::calendar(local(2025, 4, 15, 18, 0), QStringLiteral("Due 2025-04-15 18h"))}},
        // Without a year: the next such day.
        {"Cumple: 2 de febrero",
         {ClipAction::calendar(local(2026, 2, 2, 12, 0), QStringLiteral("Cumple: 2 de febrero"))}},
        {"Mira https://ejemplo.es/ruta?a=1, y www.ordivo.es.",
         {ClipAction::open(QUrl(QStringLiteral("https://ejemplo.es/ruta?a=1")))}},
        {"Escribe a ana@ejemplo.es", {}},
        {"Vuelo IB 3166 a Madrid", {ClipAction::flight(QStringLiteral("Iberia IB3166"))}},
        {"flight XQ 45 delayed", {ClipAction::flight(QStringLiteral("XQ45"))}},
        {"Nos vemos en Calle de Alcalá 42, 28014 Madrid",
         {ClipAction::map(QStringLiteral("Calle de Alcalá 42, 28014 Madrid"))}},
        {"Ship it to 221 Baker Street, London",
         {ClipAction::map(QStringLiteral("221 Baker Street, London"))}},
        {"Sin nada que hacer aquí: 42 euros", {}},
    };
    // The other rows pin smaller rules. Of two phones or two links only the first is offered. The
    // comma after a link is not part of it. A mail address gives nothing. A flight loses its inner
    // space and gains the airline's name where one is known: "IB 3166" becomes "Iberia IB3166",
    // but "XQ 45" only "XQ45".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ClipActions::detect(text, 3, detector), c.expected);
    }
    // Three kinds found first, in the order they appear.
    EXPECT_EQ(titles(ClipActions::detect(QStringLiteral("Calle Mayor 5, Madrid\n"
                                                        "el 3 de mayo, llama al 612 34 56 78\n"
                                                        "https://ejemplo.es"),
                                         3, detector)),
              (Titles{"Mapas", "Calendario", "Llamar"}));
}

// A day without a year is the next one that exists: 29 February waits for
// the next leap year.
TEST(ClipActionsTest, LeapDayWithoutAYearIsTheNextOne) {
    const QTimeZone zone(QByteArrayLiteral("Europe/Madrid"));
    // Today counts as the next such day, as the third row shows, while one day later the answer is
    // four years on. From March 2096 it is eight years on, so a search that looked only four years
    // ahead would find nothing.
    struct Case {
        QDate today;
        QDate expected;
    } cases[] = {
        {QDate(2025, 3, 10), QDate(2028, 2, 29)},
        {QDate(2028, 1, 10), QDate(2028, 2, 29)},
        {QDate(2028, 2, 29), QDate(2028, 2, 29)},
        {QDate(2028, 3, 1), QDate(2032, 2, 29)},
        // 2100 is no leap year.
        {QDate(2096, 3, 1), QDate(2104, 2, 29)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        const RuleDataDetector detector(QDateTime(c.today, QTime(9, 0), zone), zone);
        const QList<DetectedData> found = detector.matches(QStringLiteral("Cumple el 29 feb"));
        ASSERT_EQ(found.size(), 1);
        // No hour is written, so noon is expected here too, in the detector's zone.
        EXPECT_EQ(found[0].date, QDateTime(c.expected, QTime(12, 0), zone));
    }
    const RuleDataDetector detector(QDateTime(QDate(2025, 3, 10), QTime(9, 0), zone), zone);
    // 31 April exists in no year, so the search for the next one must end without a finding.
    EXPECT_TRUE(detector.matches(QStringLiteral("el 31 de abril")).isEmpty());
}

// Long hostile texts are read right (their speed is the benchmark's).
TEST(ClipActionsTest, HostileTextsAreReadRight) {
    const QTimeZone zone(QByteArrayLiteral("Europe/Madrid"));
    const RuleDataDetector detector(QDateTime(QDate(2025, 3, 10), QTime(9, 0), zone), zone);
    // The checks below go by position in this list, so its order matters: 0 and 1 hold dates, 2
    // and 3 nothing to find, 4 flights and 5 a link.
    const QList<test::HostileText> texts = test::hostileTexts();
    const auto found = [&](int i) { return detector.matches(texts[i].text); };

    const QList<DetectedData> date = found(0);
    ASSERT_EQ(date.size(), 1);
    EXPECT_EQ(date[0].type, Type::date);
    // The length shows how much of the text was taken as the date: 17 characters and no more.
    EXPECT_EQ(date[0].length, 17);
    EXPECT_EQ(date[0].date, QDateTime(QDate(2025, 5, 3), QTime(12, 0), zone));
    const QList<DetectedData> english = found(1);
    ASSERT_EQ(english.size(), 1);
    EXPECT_EQ(english[0].date, QDateTime(QDate(2025, 5, 3), QTime(12, 0), zone));

    EXPECT_TRUE(found(2).isEmpty());
    EXPECT_TRUE(found(3).isEmpty());

    const QList<DetectedData> flights = found(4);
    // One flight for every eight characters, so the number expected follows the length of the
    // text.
    ASSERT_EQ(flights.size(), texts[4].text.size() / 8);
    // Assertions, so the first wrong finding ends the test and a long list does not flood the
    // output. The third flight must start at 16.
    for (qsizetype i = 0; i < flights.size(); ++i) {
        ASSERT_EQ(flights[i].type, Type::transitInformation) << i;
        ASSERT_EQ(flights[i].start, 8 * i);
        ASSERT_EQ(flights[i].flight, QStringLiteral("IB3166"));
    }

    const QList<DetectedData> link = found(5);
    ASSERT_EQ(link.size(), 1);
    EXPECT_EQ(link[0].url, QUrl(QStringLiteral("https://ejemplo.es/")));

    const QList<DetectedData> phones = detector.matches(test::phoneList());
    ASSERT_FALSE(phones.isEmpty());
    for (qsizetype i = 0; i < phones.size(); ++i) {
        ASSERT_EQ(phones[i].type, Type::phoneNumber) << i;
        // The number is 12 characters long and the next starts 14 after it, so each finding must
        // stop before the two characters in between.
        ASSERT_EQ(phones[i].start, 14 * i);
        ASSERT_EQ(phones[i].phoneNumber, QStringLiteral("612 34 56 78"));
    }
}

TEST(ClipActionsTest, GoldenCalendarFile) {
    const QTimeZone zone(QByteArrayLiteral("Europe/Madrid"));
    // The time stamp, the identifier and the zone are all passed in; taken from the system they
    // would make the file different on every run.
    const ClipActions::IcsContext context{
        QDateTime(QDate(2025, 3, 10), QTime(8, 0, 5), QTimeZone::utc()),
        QUuid(QStringLiteral("{6f1c2d3e-0000-4000-8000-0000000000ab}")), zone};
    // Times given in UTC are written in the context's zone. 16:30 on 3 May becomes 18:30 under
    // summer time, with the end an hour later, while the stamp of 10 March moves from 08:00:05 to
    // 09:00:05.
    const QString text =
        ClipActions::ics(QDateTime(QDate(2025, 5, 3), QTime(16, 30), QTimeZone::utc()),
                         QStringLiteral("Cena, 4; a\\b\r\nluego\rfin\nya"), context);
    // Commas, semicolons and backslashes in the summary get a backslash. CR LF, a lone CR and a
    // lone LF each become one written \n, so no raw line break can end the property early. The
    // last line has no line break after it.
    EXPECT_EQ(text, QStringLiteral("BEGIN:VCALENDAR\r\n"
                                   "VERSION:2.0\r\n"
                                   "PRODID:-//Quentar//Ordivo//ES\r\n"
                                   "BEGIN:VEVENT\r\n"
                                   "UID:6F1C2D3E-0000-4000-8000-0000000000AB@ordivo\r\n"
                                   "DTSTAMP:20250310T090005\r\n"
                                   "DTSTART:20250503T183000\r\n"
                                   "DTEND:20250503T193000\r\n"
                                   "SUMMARY:Cena\\, 4\\; a\\\\b\\nluego\\nfin\\nya\r\n"
                                   "END:VEVENT\r\n"
                                   "END:VCALENDAR"));
    // Long summaries fold at 75 bytes, never inside a character.
    const QString folded = ClipActions::ics(QDateTime(QDate(2025, 5, 3), QTime(16, 30)),
                                            QString(70, QChar(0x00F1)), context);
    // Each ñ takes two bytes in UTF-8, so the summary line would have 8 + 140 = 148 bytes. The
    // size is therefore measured on the encoded text, not in characters.
    for (const QString& line : folded.split(QStringLiteral("\r\n"))) {
        EXPECT_LE(line.toUtf8().size(), 75);
    }
    // A continued line starts with a space, which is how calendar readers know to join it to the
    // one before.
    EXPECT_TRUE(folded.contains(QStringLiteral("\r\n ")));
}

TEST(ClipActionsTest, PerformOpensAndCopies) {
    // `perform()` is given no platform; what it opens and copies ends up on the one created here.
    sim::SimPlatform platform;
    ClipActions::perform(ClipAction::call(QStringLiteral("+34 (91) 123-45-67")));
    ClipActions::perform(ClipAction::map(QStringLiteral("Calle Mayor 5, Madrid")));
    ClipActions::perform(ClipAction::flight(QStringLiteral("Iberia IB3166")));
    ClipActions::perform(ClipAction::open(QUrl(QStringLiteral("https://ejemplo.es"))));
    ClipActions::perform(ClipAction::calendar(kMay3, QStringLiteral("Cena")));
    const QList<QUrl>& opened = platform.desktop().openedUrls;
    // The addresses are listed in the order of the calls above, so each index below stands for one
    // action.
    ASSERT_EQ(opened.size(), 5);
    // Spaces, brackets and hyphens are dropped from the number, while the leading plus stays.
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("tel:+34911234567")));
    // Reads the search term back from the query, so the check does not depend on how spaces and
    // commas are encoded.
    EXPECT_EQ(QUrlQuery(opened[1]).queryItemValue(QStringLiteral("q")),
              QStringLiteral("Calle Mayor 5, Madrid"));
    // The word "vuelo" is put before the flight, so the search is for a flight and not just a
    // code.
    EXPECT_EQ(QUrlQuery(opened[2]).queryItemValue(QStringLiteral("q")),
              QStringLiteral("vuelo Iberia IB3166"));
    EXPECT_EQ(opened[3], QUrl(QStringLiteral("https://ejemplo.es")));
    // A calendar action writes its event to a file and opens that, so the address must be a local
    // one.
    ASSERT_TRUE(opened[4].isLocalFile());
    EXPECT_TRUE(opened[4].fileName().startsWith(QLatin1String("Ordivo-")));
    QFile calendar(opened[4].toLocalFile());
    ASSERT_TRUE(calendar.open(QIODevice::ReadOnly));
    EXPECT_TRUE(calendar.readAll().contains("SUMMARY:Cena"));
    // The file outlives `perform()`, so the test deletes it.
    calendar.remove();

    ClipActions::perform(ClipAction::copyText(QStringLiteral("leído")));
    // Copying goes to the clipboard of the same simulated platform.
    EXPECT_EQ(platform.pasteboard().string(), QStringLiteral("leído"));
}
