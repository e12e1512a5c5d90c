#include "platform/defaults.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include "platform/sim/virtual_main_loop.h"

using namespace ordivo;

namespace {
struct DefaultsTest : ::testing::Test {
    QTemporaryDir dir;
    sim::VirtualMainLoop loop;
    QString file() const { return dir.path() + QStringLiteral("/cfg/defaults.json"); }
};
}  // namespace

TEST_F(DefaultsTest, ReadsTellMissingWrongTypeAndValueApart) {
    Defaults d(file(), loop);
    d.set(QStringLiteral("flag"), QStringLiteral("yes"));
    d.set(QStringLiteral("gap"), 12.0);
    d.set(QStringLiteral("apps"), QJsonArray{QStringLiteral("a"), 3});

    EXPECT_EQ(d.readBool(QStringLiteral("absent")).state, ReadState::Missing);
    EXPECT_EQ(d.readBool(QStringLiteral("flag")).state, ReadState::WrongType);
    EXPECT_EQ(d.readDouble(QStringLiteral("gap")).state, ReadState::Value);
    EXPECT_EQ(d.readDouble(QStringLiteral("gap")).value, 12.0);
    EXPECT_EQ(d.readStringList(QStringLiteral("apps")).state, ReadState::WrongType)
        << "a list with a non-string item is the wrong type";

    const DefaultsKey<bool> flag{"flag", true};
    const DefaultsKey<double> gap{"gap", 8.0};
    const DefaultsKey<double> missing{"nothing", 3.0};
    EXPECT_TRUE(d.get(flag)) << "wrong type falls back to the declared default";
    EXPECT_EQ(d.get(gap), 12.0);
    EXPECT_EQ(d.get(missing), 3.0);
}

TEST_F(DefaultsTest, PersistsAtomicallyAndReloads) {
    {
        Defaults d(file(), loop);
        d.set(DefaultsKey<QStringList>{"excluded", {}}, QStringList{QStringLiteral("x.y")});
        d.set(QStringLiteral("gone"), true);
        d.remove(QStringLiteral("gone"));
    }
    Defaults again(file(), loop);
    EXPECT_EQ(again.readStringList(QStringLiteral("excluded")).value,
              QStringList{QStringLiteral("x.y")});
    EXPECT_EQ(again.readBool(QStringLiteral("gone")).state, ReadState::Missing);

    // A corrupt file starts empty rather than failing.
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{not json");
    f.close();
    Defaults corrupt(file(), loop);
    EXPECT_FALSE(corrupt.value(QStringLiteral("excluded")).has_value());
}

TEST_F(DefaultsTest, OneCoalescedNotificationPerTurnAndNoneForSameValue) {
    Defaults d(file(), loop);
    int notified = 0;
    QObject::connect(&d, &Defaults::changed, [&] { ++notified; });
    d.set(QStringLiteral("a"), 1.0);
    d.set(QStringLiteral("b"), 2.0);
    d.set(QStringLiteral("a"), 3.0);
    EXPECT_EQ(notified, 0) << "delivered on the main loop, not inline";
    loop.runPending();
    EXPECT_EQ(notified, 1);

    d.set(QStringLiteral("a"), 3.0);
    d.remove(QStringLiteral("never-set"));
    loop.runPending();
    EXPECT_EQ(notified, 1) << "rewriting the same value announces nothing";
}
