#include "platform/desktop_preferences.h"

#include <gtest/gtest.h>

#include <QVariantList>
#include <QVariantMap>

#include "platform/input.h"

using namespace ordivo;

namespace {

QVariant binding(qlonglong code, qulonglong flags) {
    const QVariantList parameters{qlonglong(65535), code, flags};
    return QVariantMap{
        {QStringLiteral("enabled"), true},
        {QStringLiteral("value"), QVariantMap{{QStringLiteral("parameters"), parameters}}}};
}

const QVariant kDisabled = QVariantMap{{QStringLiteral("enabled"), false}};

}  // namespace

TEST(DesktopPreferences, KeyBindingsBecomeSymbolicHotKeyEntries) {
    const struct {
        const char* printed;
        QVariant expected;
    } cases[] = {
        {"['<Super>Page_Up', '<Super><Alt>Left', '<Control><Alt>Left']",
         binding(116, ModifierFlag::command)},
        {"['<Primary><Shift>bracketright']",
         binding(30, ModifierFlag::control | ModifierFlag::shift)},
        {"['<Control>Right']", binding(124, ModifierFlag::control)},
        {"['<Alt>a']", binding(0, ModifierFlag::option)},
        // The first binding that a key code can express.
        {"['<Hyper>Left', 'XF86Back', '<Ctrl>Left']", binding(123, ModifierFlag::control)},
        {"@as []", kDisabled},
        {"[]", kDisabled},
        {"['XF86Back']", QVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(DesktopPreferences::hotKeyEntry(QString::fromLatin1(c.printed)), c.expected);
    }
}

TEST(DesktopPreferences, ReadsTheMappedKeysOnceUntilSynchronised) {
    QHash<QString, QString> settings = {
        {QStringLiteral("switch-to-workspace-right"), QStringLiteral("['<Control><Alt>Right']")},
        {QStringLiteral("natural-scroll"), QStringLiteral("false")},
    };
    int reads = 0;
    DesktopPreferences prefs([&](const QString&, const QString& key) -> std::optional<QString> {
        ++reads;
        if (!settings.contains(key)) return std::nullopt;
        return settings.value(key);
    });
    const QString hotKeys = QStringLiteral("com.apple.symbolichotkeys");
    const QString dict = QStringLiteral("AppleSymbolicHotKeys");
    const QString global = QStringLiteral("NSGlobalDomain");
    const QString natural = QStringLiteral("com.apple.swipescrolldirection");

    // The left entry is not published: left out, so its default applies.
    const QVariantMap expected{
        {QStringLiteral("81"), binding(124, ModifierFlag::control | ModifierFlag::option)}};
    EXPECT_EQ(prefs.value(hotKeys, dict), QVariant(expected));
    EXPECT_EQ(prefs.value(global, natural), QVariant(false));
    EXPECT_FALSE(
        prefs.value(QStringLiteral("com.apple.dock"), QStringLiteral("orientation")).isValid());
    const int first = reads;
    settings.insert(QStringLiteral("natural-scroll"), QStringLiteral("true"));
    EXPECT_EQ(prefs.value(global, natural), QVariant(false));
    EXPECT_EQ(prefs.value(hotKeys, dict), QVariant(expected));
    EXPECT_EQ(reads, first);
    prefs.synchronize(global);
    EXPECT_EQ(prefs.value(global, natural), QVariant(true));
    // Nothing published at all: missing.
    settings.clear();
    prefs.synchronize(hotKeys);
    EXPECT_FALSE(prefs.value(hotKeys, dict).isValid());
}
