#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>

#include "app/app_state_fixture.h"
#include "app/hotkey.h"
#include "app/key_names.h"
#include "platform/hotkeys.h"
#include "settings/settings_cards.h"
#include "settings/shortcuts_card.h"
#include "style/key_caps.h"

namespace ordivo::test {
namespace {

using Rows = QList<ShortcutsCard::Row>;

TEST(ShortcutsCard, ListsEveryGestureInOrderWithItsCaps) {
    const Rows& rows = ShortcutsCard::rows();
    ASSERT_EQ(rows.size(), 17);
    EXPECT_EQ(rows.front().keys, (QStringList{QStringLiteral("⇧"), QStringLiteral("arrastrar")}));
    EXPECT_EQ(rows.back().description, QStringLiteral("Terminar de editar"));
    EXPECT_EQ(rows[10].keys,
              (QStringList{QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("1…9")}));
    EXPECT_EQ(rows[11].keys.last(), QStringLiteral("← →"));

    sim::SimPlatform platform;
    AppState state;
    std::unique_ptr<QWidget> card(makeShortcutsCard(state));
    const QList<KeyCaps*> caps = card->findChildren<KeyCaps*>();
    ASSERT_EQ(caps.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) EXPECT_EQ(caps[i]->keys(), rows[i].keys);
    // Read as a Linux keyboard prints them.
    EXPECT_EQ(KeyCaps::accessibilityLabel(rows[13].keys),
              QStringLiteral("Atajo Ctrl Alt Super flecha"));
}

// Every letter, Tab and Escape combination the program binds has its row
// (the Shift form of a gesture counts as its row):
// with every combination held by someone else, the registration names what
// it lost as a user reads it.
TEST(ShortcutsCard, EveryBoundLetterKeyHasARow) {
    sim::SimPlatform platform;
    const std::uint32_t ctrl = HotKeyModifier::control, alt = HotKeyModifier::option,
                        shift = HotKeyModifier::shift, super = HotKeyModifier::command;
    for (std::uint32_t mods :
         {alt, alt | shift, ctrl | alt, ctrl | alt | shift, ctrl | alt | super})
        for (std::uint32_t code = 0; code < 128; ++code) platform.desktop().takeHotKey(code, mods);
    Hotkey::registerKeys();
    Hotkey::registerCancel();

    QStringList lost;
    static const QRegularExpression list(
        QStringLiteral("no se (?:pudo|pudieron) registrar (.*) \\(los? tiene"));
    for (const QString& line : logLines()) {
        const QRegularExpressionMatch m = list.match(line);
        if (m.hasMatch()) lost += m.captured(1).split(QStringLiteral(", "));
    }
    QStringList listed;
    for (const ShortcutsCard::Row& row : ShortcutsCard::rows())
        listed.append(KeyNames::caption(row.keys.join(QString())));

    static const QRegularExpression letterKey(QStringLiteral("\\+([A-Z]|Tab|Esc)$"));
    int checked = 0;
    for (const QString& caption : std::as_const(lost)) {
        if (!letterKey.match(caption).hasMatch()) continue;
        ++checked;
        // Shift turns a gesture around; its row names the way without it.
        QString plain = caption;
        plain.remove(QStringLiteral("+Shift"));
        EXPECT_TRUE(listed.contains(plain)) << caption.toStdString();
    }
    EXPECT_GE(checked, 9) << lost.join(QStringLiteral(", ")).toStdString();
    for (const char* key : {"Ctrl+Alt+V", "Ctrl+Alt+B", "Ctrl+Alt+L", "Alt+Esc"})
        EXPECT_TRUE(lost.contains(QString::fromUtf8(key))) << key;
}

}  // namespace
}  // namespace ordivo::test
