// The Tarvo browser's program, played by small scripts in a home of the
// test's own that record every run and answer as scripted.
#include "focus/tarvo_tab.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

struct TarvoTest : ::testing::Test {
    sim::SimPlatform platform;
    QString runs = platform.home() + QStringLiteral("/runs");

    // The program: appends its arguments as one line to `runs`, then runs
    // `body`.
    void tarvo(const QByteArray& body, QFile::Permissions permissions = QFile::ReadOwner |
                                                                        QFile::WriteOwner |
                                                                        QFile::ExeOwner) {
        const QString path = platform.home() + QStringLiteral("/.local/bin/tarvo");
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$*\" >> '" + runs.toUtf8() + "'\n" + body + "\n");
        f.close();
        f.setPermissions(permissions);
    }

    QStringList recordedRuns() const {
        QFile f(runs);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::optional<QString> current(double timeout = TarvoTab::kTimeout) {
        std::optional<std::optional<QString>> got;
        TarvoTab::current([&](std::optional<QString> tab) { got = std::move(tab); }, timeout);
        // The answer always comes back on the main loop.
        EXPECT_FALSE(got.has_value());
        platform.clock().runPending();
        EXPECT_TRUE(got.has_value());
        return got.value_or(std::nullopt);
    }
};

}  // namespace

TEST(TarvoTabParse, TheActiveTabOfTheFocusedWindow) {
    const struct {
        const char* name;
        const char* output;
        std::optional<QString> tab;
    } cases[] = {
        {"the focused window's first active tab",
         R"([{"tabs":[{"active":true,"title":"Otra","url":"https://otra.es"}]},
             {"focused":true,"tabs":[{"active":false,"title":"No"},
                                     {"active":true,"title":"Informe","url":"https://docs.example.com/d/1"},
                                     {"active":true,"title":"Segunda"}]}])",
         QStringLiteral("Informe · docs.example.com")},
        {"no window focused: the first",
         R"([{"focused":false,"tabs":[{"active":true,"title":"Uno"}]},
             {"focused":"true","tabs":[{"active":true,"title":"Dos"}]}])",
         QStringLiteral("Uno")},
        {"a local page: the title alone",
         R"([{"tabs":[{"active":true,"title":"Notas","url":"file:///home/a/notas.html"}]}])",
         QStringLiteral("Notas")},
        {"an empty title: the host alone",
         R"([{"tabs":[{"active":true,"title":"","url":"https://www.youtube.com/watch?v=1"}]}])",
         QStringLiteral("www.youtube.com")},
        {"title and address not texts", R"([{"tabs":[{"active":true,"title":3,"url":[]}]}])",
         std::nullopt},
        {"both empty: nothing, later tabs not tried",
         R"([{"tabs":[{"active":true,"title":"","url":"about:blank"},{"active":true,"title":"X"}]}])",
         std::nullopt},
        {"no active tab", R"([{"tabs":[{"active":"true","title":"X"}]}])", std::nullopt},
        {"tabs not a list of objects", R"([{"focused":true,"tabs":[1]}])", std::nullopt},
        {"no windows", "[]", std::nullopt},
        {"not an array of objects", R"([{"tabs":[]}, 2])", std::nullopt},
        {"not JSON", "Error: no browser running", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(TarvoTab::parse(c.output), c.tab) << c.name;
}

TEST_F(TarvoTest, CurrentAsksForTheWindowsAsJson) {
    tarvo(
        R"(echo '[{"focused":true,"tabs":[{"active":true,"title":"Café","url":"https://a.b/c"}]}]')");
    EXPECT_EQ(current(), QStringLiteral("Café · a.b"));
    EXPECT_EQ(recordedRuns(), QStringList{QStringLiteral("windows --json")});

    // Output that is no JSON, or a program that fails, is nothing.
    tarvo("echo 'usage: tarvo'; exit 2");
    EXPECT_EQ(current(), std::nullopt);
}

TEST_F(TarvoTest, WithoutAnExecutableProgramNothingRuns) {
    EXPECT_EQ(current(), std::nullopt);
    std::optional<TarvoTab::Output> got;
    TarvoTab::run({QStringLiteral("windows")}, [&](TarvoTab::Output out) { got = std::move(out); });
    platform.clock().runPending();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, std::nullopt);

    tarvo(R"(echo '[{"tabs":[{"active":true,"title":"X"}]}]')",
          QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(TarvoTab::program(), std::nullopt);
    EXPECT_EQ(current(), std::nullopt);
    EXPECT_TRUE(recordedRuns().isEmpty());
}

TEST_F(TarvoTest, PausesEveryPlayingItemInListOrder) {
    tarvo(R"(if [ "$2" = media.list ]; then
  echo '[{"state":"playing","tab":"7"},{"state":"paused","tab":"8"},
         {"state":"playing","tab":9},{"state":"playing"},{"state":"playing","tab":"3"}]'
fi)");
    bool done = false;
    TarvoTab::pausePlaying([&] { done = true; });
    platform.clock().runPending();
    EXPECT_TRUE(done);
    EXPECT_EQ(recordedRuns(), (QStringList{
                                  QStringLiteral("call media.list --json"),
                                  QStringLiteral("call media.control -p tab=7 -p action=pause"),
                                  QStringLiteral("call media.control -p tab=3 -p action=pause"),
                              }));

    // A list that is not an array of objects pauses nothing.
    QFile::remove(runs);
    tarvo(R"(echo '{"state":"playing","tab":"7"}')");
    TarvoTab::pausePlaying();
    platform.clock().runPending();
    EXPECT_EQ(recordedRuns(), QStringList{QStringLiteral("call media.list --json")});
}

TEST_F(TarvoTest, AProgramThatDoesNotExitIsEndedAtTheTimeOutAndItsOutputRead) {
    // The time-out is 3 s in use; a short one here keeps the test quick.
    // (Ending the program's whole process group is the Claude Code call's
    // test; both run their children alike.)
    tarvo("sleep 300");
    EXPECT_EQ(TarvoTab::runBlocking(*TarvoTab::program(), {}, 0.3), QByteArray());

    // What it printed before it was ended is read like any output. The
    // marker shows the line was written before the time-out came; on a
    // machine too slow for that there is nothing to check.
    const QString printed = platform.home() + QStringLiteral("/printed");
    tarvo(R"(echo '[{"tabs":[{"active":true,"title":"Colgado"}]}]'
touch ')" +
          printed.toUtf8() +
          R"('
sleep 300)");
    const std::optional<QString> tab = current(0.3);
    if (QFileInfo::exists(printed)) {
        EXPECT_EQ(tab, QStringLiteral("Colgado"));
    }
}
