/*
 * Turns modifier symbols or mask bits into the words users read. Both caption forms and word draw
 * on the same four-row table, so a modifier has one spelling everywhere, and the table's order
 * decides the order for masks.
 */
#include "app/key_names.h"

#include <array>

#include "platform/hotkeys.h"

namespace ordivo::KeyNames {

namespace {

struct Modifier {
    QChar symbol;
    const char* word;
    std::uint32_t mask;
};

// In the order captions list them.
constexpr std::array<Modifier, 4> kModifiers{{
    {QChar(0x2303), "Ctrl", HotKeyModifier::control},
    {QChar(0x2325), "Alt", HotKeyModifier::option},
    {QChar(0x21E7), "Shift", HotKeyModifier::shift},
    {QChar(0x2318), "Super", HotKeyModifier::command},
}};

const Modifier* modifierOf(QChar symbol) {
    for (const Modifier& m : kModifiers) {
        if (m.symbol == symbol) return &m;
    }
    return nullptr;
}

}  // namespace

QString word(const QString& key) {
    // Longer strings are never looked up, so a symbol inside one stays as it is.
    if (key.size() == 1) {
        if (const Modifier* m = modifierOf(key.front())) return QString::fromLatin1(m->word);
    }
    return key;
}

QStringList words(const QStringList& keys) {
    QStringList out;
    out.reserve(keys.size());
    for (const QString& key : keys) out.append(word(key));
    return out;
}

QString caption(const QString& combination) {
    QStringList parts;
    qsizetype i = 0;
    while (i < combination.size()) {
        const Modifier* m = modifierOf(combination[i]);
        // Modifiers count only at the front. For "⇧ clic" the loop stops at the space, and
        // trimming the rest gives "Shift+clic".
        if (!m) break;
        parts.append(QString::fromLatin1(m->word));
        ++i;
    }
    const QString key = combination.mid(i).trimmed();
    // Symbols alone give "Ctrl+Alt" without a trailing plus.
    if (!key.isEmpty()) parts.append(key);
    return parts.join(QLatin1Char('+'));
}

QString caption(std::uint32_t modifiers, const QString& key) {
    QStringList parts;
    for (const Modifier& m : kModifiers) {
        if (modifiers & m.mask) parts.append(QString::fromLatin1(m.word));
    }
    parts.append(key);
    return parts.join(QLatin1Char('+'));
}

}  // namespace ordivo::KeyNames
