/*
 * Checks the shared Look, which holds the accent id and the glass opacity, reads them from the
 * platform's defaults and writes them back. Changes travel both ways: a setter updates Look and
 * the store, and a write made directly to the store reaches Look once the simulated clock runs its
 * pending work. Look::shared() belongs to the current platform, so each test creates its own
 * SimPlatform first and starts from that platform's stored values.
 */
#include "style/look.h"

#include <gtest/gtest.h>

#include <QJsonValue>

#include "platform/sim/sim_platform.h"
#include "style/theme.h"

using namespace ordivo;

namespace {

// One stored state and what Look should make of it. An empty optional means that the key is not
// written at all, which differs from storing a value of the wrong type.
struct StoredCase {
    const char* what;
    std::optional<QJsonValue> accent;
    std::optional<QJsonValue> glass;
    QString expectedAccent;
    double expectedGlass;
};

// Going through float gives the same rounding as colours built from float components, so the tests
// can compare colours exactly.
QColor rgb(double r, double g, double b) {
    return QColor::fromRgbF(float(r), float(g), float(b));
}

}  // namespace

TEST(LookTest, StartsFromStoredValuesWithDefaultsForMissingAndWrongTypes) {
    const StoredCase cases[] = {
        {"nothing stored", {}, {}, QStringLiteral("quentar"), 0.56},
        {"both stored", QJsonValue(QStringLiteral("violet")), QJsonValue(0.3),
         QStringLiteral("violet"), 0.3},
        {"accent not text", QJsonValue(5), {}, QStringLiteral("quentar"), 0.56},
        {"opacity as text", {}, QJsonValue(QStringLiteral("0.8")), QStringLiteral("quentar"), 0.56},
        {"opacity as bool", {}, QJsonValue(true), QStringLiteral("quentar"), 0.56},
        {"integer opacity", {}, QJsonValue(1), QStringLiteral("quentar"), 1.0},
        {"no range check", {}, QJsonValue(3.5), QStringLiteral("quentar"), 3.5},
        {"unknown id kept", QJsonValue(QStringLiteral("teal")), {}, QStringLiteral("teal"), 0.56},
    };
    // A new platform for each case keeps stored values from leaking into the next one. They are
    // written before Look::shared() is asked for, so they count as start values and not as later
    // changes.
    for (const auto& c : cases) {
        sim::SimPlatform platform;
        Defaults& defaults = platform.defaults();
        if (c.accent) defaults.set(QStringLiteral("accent"), *c.accent);
        if (c.glass) defaults.set(QStringLiteral("glassOpacity"), *c.glass);
        EXPECT_EQ(Look::shared().accentID(), c.expectedAccent) << c.what;
        EXPECT_DOUBLE_EQ(Look::shared().glass(), c.expectedGlass) << c.what;
    }
}

TEST(LookTest, PaletteLookupFallsBackToTheFirstPalette) {
    sim::SimPlatform platform;
    const auto& table = Look::palettes();
    // An assertion, because the loop below indexes six entries and must not run past a shorter
    // table.
    ASSERT_EQ(table.size(), 6u);
    const QStringList ids = {QStringLiteral("quentar"), QStringLiteral("violet"),
                             QStringLiteral("green"),   QStringLiteral("orange"),
                             QStringLiteral("pink"),    QStringLiteral("graphite")};
    const QStringList names = {QStringLiteral("Azul"),  QStringLiteral("Violeta"),
                               QStringLiteral("Verde"), QStringLiteral("Naranja"),
                               QStringLiteral("Rosa"),  QStringLiteral("Grafito")};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(table[size_t(i)].id, ids[i]);
        EXPECT_EQ(table[size_t(i)].name, names[i]);
        EXPECT_EQ(Look::palette(ids[i]).accent, table[size_t(i)].palette.accent);
    }
    EXPECT_EQ(Look::palette(QStringLiteral("orange")).edge, rgb(0.94, 0.27, 0.36));

    // An unknown id is kept in Look and in the store; only the palette lookup falls back to the
    // first entry. So accentID() may name a palette that does not exist, and callers needing
    // colours should go through palette().
    Look::shared().setAccentID(QStringLiteral("no-such-palette"));
    EXPECT_EQ(Look::shared().accentID(), QStringLiteral("no-such-palette"));
    EXPECT_EQ(Look::shared().palette().accent, table.front().palette.accent);
    EXPECT_EQ(platform.defaults().get(Keys::accent), QStringLiteral("no-such-palette"))
        << "the unknown id stays stored";
}

TEST(LookTest, DefaultAccentGradientRunsThroughTheBluePalette) {
    sim::SimPlatform platform;
    const QGradientStops stops = Theme::accentGradient(QRectF(0, 0, 100, 40)).stops();
    ASSERT_EQ(stops.size(), 3);
    EXPECT_EQ(stops[0], QGradientStop(0.0, rgb(0, 0.667, 1)));
    EXPECT_EQ(stops[1], QGradientStop(0.5, rgb(0.184, 0.42, 1)));
    EXPECT_EQ(stops[2], QGradientStop(1.0, rgb(0.55, 0.36, 0.98)));

    // The gradient is built from the current palette at each call, so no clock run is needed
    // between the change and the check.
    Look::shared().setAccentID(QStringLiteral("green"));
    EXPECT_EQ(Theme::accentGradient(QRectF(0, 0, 1, 1)).stops()[1].second, rgb(0.1, 0.74, 0.48))
        << "the gradient follows the palette at once";
}

TEST(LookTest, WritesAlwaysButNotifiesOnlyChanges) {
    sim::SimPlatform platform;
    Look& look = Look::shared();
    int accentChanges = 0, glassChanges = 0;
    QObject::connect(&look, &Look::accentIDChanged, [&] { ++accentChanges; });
    QObject::connect(&look, &Look::glassChanged, [&] { ++glassChanges; });

    // Both values equal the defaults, so no signal may fire, yet they must reach the store, which
    // held neither key before.
    look.setAccentID(QStringLiteral("quentar"));
    look.setGlass(0.56);
    EXPECT_EQ(accentChanges + glassChanges, 0);
    EXPECT_EQ(platform.defaults().readString(QStringLiteral("accent")).value,
              QStringLiteral("quentar"))
        << "the same value is still written";
    EXPECT_TRUE(platform.defaults().readDouble(QStringLiteral("glassOpacity")).has());

    look.setAccentID(QStringLiteral("pink"));
    look.setGlass(0.8);
    // Runs the store's delayed notices, so that the echo of our own writes arrives before the
    // signals are counted.
    platform.clock().runPending();
    EXPECT_EQ(accentChanges, 1);
    EXPECT_EQ(glassChanges, 1) << "our own write coming back from the store is not a second change";
    EXPECT_DOUBLE_EQ(platform.defaults().get(Keys::glassOpacity), 0.8);
}

TEST(LookTest, FollowsAnotherWriterAndBelongsToOnePlatform) {
    {
        // The inner scope destroys this platform before the next one is created, so the check at
        // the end sees a Look without the orange accent stored here.
        sim::SimPlatform platform;
        int changes = 0;
        QObject::connect(&Look::shared(), &Look::changed, [&] { ++changes; });
        // Written to the store directly, past Look's setters, as another writer would do it.
        platform.defaults().set(QStringLiteral("accent"), QStringLiteral("orange"));
        platform.clock().runPending();
        EXPECT_EQ(Look::shared().accentID(), QStringLiteral("orange"));
        EXPECT_EQ(changes, 1);
    }
    sim::SimPlatform fresh;
    EXPECT_EQ(Look::shared().accentID(), QStringLiteral("quentar"))
        << "a new context starts afresh";
}
