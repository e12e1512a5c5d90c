/*
 * Checks the settings row that reports the updater's state, on two levels. The table tests pass
 * releases, phases and check times straight into UpdateRowModel and compare the texts and button
 * state that come out, so they need no server. The tests at the end drive an UpdateRow over an
 * Updater: a click starts a check or an install, the event loop turns until a condition on the
 * updater holds, and then the row is read back. Printed times follow the process-wide default
 * QLocale, so the tests that set it put the C locale back afterwards.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "menu/updater_test_fixture.h"
#include "settings/update_row.h"
#include "style/glass_button.h"

namespace ordivo::test {
namespace {

// Only the version varies between cases; the expected texts quote it and none of the other fields.
Updater::Release release(const QString& version) {
    return {version,
            QUrl(QStringLiteral("https://example.invalid/o.tar.gz")),
            QStringLiteral("00"),
            {}};
}

// Times print as a Spanish desktop prints them.
class SpanishLocale : public ::testing::Test {
  protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    // Goes back to the C locale rather than to whatever was the default before SetUp().
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

using UpdateRowModelTest = SpanishLocale;

// An available release decides the text and the prominent button, even while a check runs; a
// failed install replaces the text but keeps that button. Without a release, a running check wins
// over the time of the last one. The enabled state follows the phase instead: off while checking,
// downloading or installing, on otherwise.
TEST_F(UpdateRowModelTest, StatusAndButtonFollowWhatTheUpdaterKnowsAndDoes) {
    const QDateTime checkedAt(QDate(2026, 3, 4), QTime(14, 5));
    struct Case {
        const char* name;
        std::optional<Updater::Release> available;
        // A kind with a message. The message is filled in just for the failed case, where it ends
        // the status after the colon.
        Updater::Phase phase;
        std::optional<QDateTime> lastCheck;
        QString status;
        QString button;
        bool prominent;
        bool enabled;
    } cases[] = {
        {"fresh start",
         {},
         {},
         {},
         QStringLiteral("Se revisa sola cada 6 horas"),
         QStringLiteral("Buscar"),
         false,
         true},
        {"checking",
         {},
         {Kind::checking, {}},
         {},
         QStringLiteral("Buscando…"),
         QStringLiteral("Buscar"),
         false,
         false},
        {"checking again after a check",
         {},
         {Kind::checking, {}},
         checkedAt,
         QStringLiteral("Buscando…"),
         QStringLiteral("Buscar"),
         false,
         false},
        {"nothing newer",
         {},
         {},
         checkedAt,
         QStringLiteral("Al día · revisado 14:05"),
         QStringLiteral("Buscar"),
         false,
         true},
        {"a newer release",
         release(QStringLiteral("1.4.0")),
         {},
         checkedAt,
         QStringLiteral("Hay una versión nueva: 1.4.0"),
         QStringLiteral("Actualizar"),
         true,
         true},
        {"the install's first check",
         release(QStringLiteral("1.4.0")),
         {Kind::checking, {}},
         checkedAt,
         QStringLiteral("Hay una versión nueva: 1.4.0"),
         QStringLiteral("Actualizar"),
         true,
         false},
        {"downloading",
         release(QStringLiteral("1.4.0")),
         {Kind::downloading, {}},
         checkedAt,
         QStringLiteral("Hay una versión nueva: 1.4.0"),
         QStringLiteral("Actualizar"),
         true,
         false},
        {"installing",
         release(QStringLiteral("1.4.0")),
         {Kind::installing, {}},
         checkedAt,
         QStringLiteral("Hay una versión nueva: 1.4.0"),
         QStringLiteral("Actualizar"),
         true,
         false},
        {"a failed install",
         release(QStringLiteral("1.4.0-rc1")),
         {Kind::failed, QStringLiteral("la huella del paquete no coincide")},
         checkedAt,
         QStringLiteral("No se pudo instalar la 1.4.0-rc1: la huella del paquete no coincide"),
         QStringLiteral("Actualizar"),
         true,
         true},
    };
    // The failures of all cases would point at the same lines, so the trace adds the case's name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateRowModel model =
            UpdateRowModel::of(c.available, c.phase, c.lastCheck, QStringLiteral("1.2.0"));
        EXPECT_EQ(model.title, QStringLiteral("Versión 1.2.0"));
        EXPECT_EQ(model.status, c.status);
        EXPECT_EQ(model.buttonText, c.button);
        EXPECT_EQ(model.prominent, c.prominent);
        EXPECT_EQ(model.buttonEnabled, c.enabled);
    }
}

// The seconds of 9:41:27 have to go in all three locales, while the locale still decides the
// leading zero and the AM marker.
TEST(UpdateRowModel, TheCheckTimeShowsHoursAndMinutesOnly) {
    const QDateTime checkedAt(QDate(2026, 3, 4), QTime(9, 41, 27));
    const struct {
        QLocale locale;
        QString status;
    } cases[] = {
        {QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("Al día · revisado 9:41")},
        {QLocale::c(), QStringLiteral("Al día · revisado 09:41")},
        {QLocale(QLocale::English, QLocale::UnitedStates),
         QStringLiteral("Al día · revisado 9:41 AM")},
    };
    for (const auto& c : cases) {
        // statusText() takes no locale, so the case's own has to be the default before the call.
        QLocale::setDefault(c.locale);
        EXPECT_EQ(UpdateRowModel::statusText({}, {}, checkedAt), c.status)
            << c.locale.name().toStdString();
    }
    // No fixture undoes the change here; without this line later tests in the process would
    // inherit the US locale of the last case.
    QLocale::setDefault(QLocale::c());
}

// This overload of of() takes the version from the application object, and an empty one prints as
// 0.
TEST(UpdateRowVersion, TheRunningVersionWithOneFallbackForNone) {
    sim::SimPlatform platform;
    Updater updater;
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.1"));
    EXPECT_EQ(UpdateRowModel::of(updater).title, QStringLiteral("Versión 2.0.1"));
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(UpdateRowModel::of(updater).title, QStringLiteral("Versión 0"));
}

// The row over a real updater and a local release server.
class UpdateRowTest : public UpdaterTest {
  protected:
    // click() does nothing on a disabled button, just as a user's press would.
    void click() { row.button()->click(); }
    bool settles(const std::function<bool()>& done) { return turnUntil(platform, done); }

    // The updater belongs to the base fixture, so the row is built after it and destroyed before
    // it.
    UpdateRow row{updater};
};

TEST_F(UpdateRowTest, FollowsAChecksPhasesAndTheReleaseItFinds) {
    EXPECT_EQ(row.status(), QStringLiteral("Se revisa sola cada 6 horas"));
    feed(QStringLiteral("1.2.0"), QStringLiteral("00"));
    click();
    // Read before the event loop turns, so the click itself must have started the checking phase.
    // The waits for idle below rely on that too: an idle phase left over from before would satisfy
    // them at once.
    EXPECT_EQ(row.status(), QStringLiteral("Buscando…"));
    EXPECT_FALSE(row.button()->isEnabled());
    ASSERT_TRUE(settles([&] { return updater.phase().kind == Kind::idle; }));
    // The rest of the text is the time at which the test runs, so only its start is compared.
    EXPECT_TRUE(row.status().startsWith(QStringLiteral("Al día · revisado ")));
    EXPECT_EQ(row.button()->text(), QStringLiteral("Buscar"));
    EXPECT_TRUE(row.button()->isEnabled());

    // A check that fails leaves what the row showed.
    const QString before = row.status();
    // An HTTP 500 ends the check in the idle phase, not in the failed one, which is why the same
    // wait fits.
    server.answer(kFeed, {500, QByteArray(), false});
    click();
    ASSERT_TRUE(settles([&] { return updater.phase().kind == Kind::idle; }));
    EXPECT_EQ(row.status(), before);

    feed(QStringLiteral("1.3.0"), QStringLiteral("00"));
    click();
    ASSERT_TRUE(settles([&] { return updater.available().has_value(); }));
    EXPECT_EQ(row.status(), QStringLiteral("Hay una versión nueva: 1.3.0"));
    EXPECT_EQ(row.button()->text(), QStringLiteral("Actualizar"));
    EXPECT_TRUE(row.button()->glassStyle().prominent);
}

TEST_F(UpdateRowTest, PressingActualizarAgainDuringTheInstallStartsNoSecondOne) {
    publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
    // The release has to be known first: it turns the button into the one that installs.
    ASSERT_TRUE(checkAndWait());
    ASSERT_EQ(row.button()->text(), QStringLiteral("Actualizar"));

    click();
    // The install's own first check: the button is off, and a press that
    // reaches the updater all the same is ignored.
    EXPECT_EQ(updater.phase().kind, Kind::checking);
    EXPECT_FALSE(row.button()->isEnabled());
    click();
    updater.install();
    // Failure ends the wait as well, so a broken install reports its message in the next line
    // instead of running into the time limit.
    ASSERT_TRUE(settles([&] { return quitRequests > 0 || updater.phase().kind == Kind::failed; }));
    EXPECT_EQ(updater.phase().kind, Kind::installing) << updater.phase().message.toStdString();
    // One archive request and one quit request together show that the extra press and the direct
    // install() call added nothing.
    EXPECT_EQ(server.hits(kArchive), 1);
    EXPECT_EQ(quitRequests, 1);
    EXPECT_EQ(row.status(), QStringLiteral("Hay una versión nueva: 1.3.0"));
    EXPECT_FALSE(row.button()->isEnabled());
}

}  // namespace
}  // namespace ordivo::test
