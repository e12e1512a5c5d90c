/*
 * Checks the text the focus screens show for countdowns, durations and decimals. Tables of inputs
 * and expected strings drive the first two tests; the last one changes the application's default
 * locale, which LocaleScope puts back so that other tests are unaffected.
 */
#include "focus/focus_format.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace ordivo;

namespace {

// Sets the default locale for the scope of a test.
struct LocaleScope {
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous); }
    // Members are initialised before the constructor's body runs, and a default-constructed
    // QLocale is the current default, so this holds the locale from before the change.
    QLocale previous;
};

}  // namespace

TEST(FocusFormat, ClockShowsTheNextWholeSecondWithoutAnHourField) {
    // Fractions round up: 59.01 becomes 60 seconds and shows "1:00", and 5999.5 becomes 6000,
    // shown as 100 minutes.
    const struct {
        double seconds;
        const char* expected;
    } cases[] = {
        {0, "0:00"},     {0.2, "0:01"},   {59.01, "1:00"},    {60, "1:00"},
        {1500, "25:00"}, {5400, "90:00"}, {5999.5, "100:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FocusFormat::clock(c.seconds), QString::fromUtf8(c.expected)) << c.seconds;
    }
}

TEST(FocusFormat, DurationsInMinutesAndHours) {
    const struct {
        int minutes;
        const char* expected;
    } cases[] = {
        {0, "0 min"},   {45, "45 min"}, {59, "59 min"},  {60, "1 h"},
        {61, "1 h 01"}, {120, "2 h"},   {125, "2 h 05"}, {220, "3 h 40"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FocusWeekCard::duration(c.minutes), QString::fromUtf8(c.expected)) << c.minutes;
    }
}

TEST(FocusFormat, DecimalsFollowTheLocaleAndShowTheSignOnRequest) {
    const LocaleScope spanish(QLocale(QLocale::Spanish, QLocale::Spain));
    EXPECT_EQ(FocusWeekCard::decimal(0, true), QStringLiteral("+0,0"));
    EXPECT_EQ(FocusWeekCard::decimal(0, false), QStringLiteral("0,0"));
    EXPECT_EQ(FocusWeekCard::decimal(1.5, true), QStringLiteral("+1,5"));
    EXPECT_EQ(FocusWeekCard::decimal(-0.4, true), QStringLiteral("-0,4"));
    EXPECT_EQ(FocusWeekCard::decimal(-0.4, false), QStringLiteral("-0,4"));
    EXPECT_EQ(FocusWeekCard::decimal(12.34, false), QStringLiteral("12,3"));

    // Scopes end in reverse order: this one restores Spanish, then the Spanish one restores the
    // original default.
    const LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FocusWeekCard::decimal(0.3, true), QStringLiteral("+0.3"));
}
