/*
 * Brings the desktop-switch keys of several window managers into one form, accelerator strings per
 * direction, and turns those into hot-key entries. The window manager's name selects a source, the
 * parser for that source extracts the strings, and hotKeyEntry walks one direction's list until an
 * accelerator yields a key code. Openbox keys are first rewritten into accelerator notation, so
 * one accelerator parser serves every source. Between calls only constant tables and compiled
 * patterns are kept.
 */
#include "platform/desktop_bindings.h"

#include <QHash>
#include <QRegularExpression>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>
#include <optional>

#include "platform/input.h"
#include "platform/x11/x11_keymap.h"

namespace ordivo {

namespace {

// X key names of the keys a desktop binding is likely to use.
std::optional<std::uint32_t> keysymNamed(const QString& name) {
    static const QHash<QString, std::uint32_t> named = {
        {QStringLiteral("Left"), 0xff51},      {QStringLiteral("Up"), 0xff52},
        {QStringLiteral("Right"), 0xff53},     {QStringLiteral("Down"), 0xff54},
        {QStringLiteral("Page_Up"), 0xff55},   {QStringLiteral("Page_Down"), 0xff56},
        {QStringLiteral("Home"), 0xff50},      {QStringLiteral("End"), 0xff57},
        {QStringLiteral("comma"), 0x2c},       {QStringLiteral("period"), 0x2e},
        {QStringLiteral("bracketleft"), 0x5b}, {QStringLiteral("bracketright"), 0x5d},
    };
    // Printable ASCII characters are their own keysyms in X. Letters are lowered, so "A" and "a"
    // both give 0x61, and Shift counts only when it is written as a modifier. Longer names must
    // match the table's case exactly.
    if (name.size() == 1 && name[0].unicode() < 0x80) return name[0].toLower().unicode();
    if (auto it = named.find(name); it != named.end()) return it.value();
    return std::nullopt;
}

// "<Control><Alt>Left": key code and modifier flags.
std::optional<QPair<int, std::uint64_t>> parseAccelerator(const QString& accelerator) {
    static const QHash<QString, std::uint64_t> modifiers = {
        {QStringLiteral("control"), ModifierFlag::control},
        {QStringLiteral("primary"), ModifierFlag::control},
        {QStringLiteral("ctrl"), ModifierFlag::control},
        {QStringLiteral("ctl"), ModifierFlag::control},
        {QStringLiteral("alt"), ModifierFlag::option},
        {QStringLiteral("mod1"), ModifierFlag::option},
        {QStringLiteral("shift"), ModifierFlag::shift},
        {QStringLiteral("super"), ModifierFlag::command},
        {QStringLiteral("mod4"), ModifierFlag::command},
    };
    // A run of <...> groups followed by a key name without angle brackets. A modifier alone, such
    // as "<Control>", and an empty string do not match, while "disabled" matches as a key name and
    // fails later in keysymNamed.
    static const QRegularExpression form(QStringLiteral("^((?:<[A-Za-z0-9]+>)*)([^<>]+)$"));
    const QRegularExpressionMatch m = form.match(accelerator.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    std::uint64_t flags = 0;
    static const QRegularExpression each(QStringLiteral("<([A-Za-z0-9]+)>"));
    for (auto it = each.globalMatch(m.captured(1)); it.hasNext();) {
        const QString name = it.next().captured(1).toLower();
        // One unknown modifier rejects the whole accelerator. If it were skipped, "<Hyper>Left"
        // would be taken for the bare Left key.
        if (!modifiers.contains(name)) return std::nullopt;
        flags |= modifiers.value(name);
    }
    const std::optional<std::uint32_t> keysym = keysymNamed(m.captured(2));
    if (!keysym) return std::nullopt;
    const std::optional<int> code = x11::keyCodeOfKeysym(*keysym);
    if (!code) return std::nullopt;
    return QPair<int, std::uint64_t>(*code, flags);
}

// Openbox's "C-A-Left" as "<Control><Alt>Left"; a modifier without a
// counterpart here (Meta, Hyper) keeps its letter, which nothing parses.
QString fromOpenboxKey(const QString& key) {
    static const QHash<QString, QString> modifiers = {
        {QStringLiteral("S"), QStringLiteral("Shift")},
        {QStringLiteral("C"), QStringLiteral("Control")},
        {QStringLiteral("A"), QStringLiteral("Alt")},
        {QStringLiteral("Mod1"), QStringLiteral("Alt")},
        {QStringLiteral("W"), QStringLiteral("Super")},
        {QStringLiteral("Mod4"), QStringLiteral("Super")},
    };
    // Splitting keeps empty pieces, so even an empty key gives one piece and takeLast has
    // something to take.
    QStringList parts = key.trimmed().split(QLatin1Char('-'));
    const QString name = parts.takeLast();
    QString accelerator;
    for (const QString& p : std::as_const(parts)) {
        accelerator += QLatin1Char('<') + modifiers.value(p, p) + QLatin1Char('>');
    }
    return accelerator + name;
}

// Other directions, such as "up" or a desktop number, add nothing.
void addByDirection(DesktopBindings& bindings, const QString& direction, const QString& key) {
    if (direction.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0) bindings.left << key;
    if (direction.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0) bindings.right << key;
}

// The directions of the GoToDesktop actions of one keybind; the reader
// stands on its start and ends on its end.
QStringList goToDirections(QXmlStreamReader& xml) {
    QStringList directions;
    bool inGoTo = false;
    // Counts the open elements, starting with the keybind itself, so the loop ends on its closing
    // tag. The nested keybind and <to> branches read past their own closing tag, which the loop
    // then never sees, so each takes back the increment itself. Without that the loop would run on
    // into the following keybinds. Malformed XML ends it through atEnd, with the directions found
    // so far.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("action")) inGoTo = false;
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        ++depth;
        if (xml.name() == QLatin1String("keybind")) {
            // A chain: more than one key press, which no grab expresses.
            xml.skipCurrentElement();
            --depth;
        } else if (xml.name() == QLatin1String("action")) {
            // Remembered until the action closes, so the <to> of another action in the same
            // keybind, such as SendToDesktop, is not counted.
            inGoTo = xml.attributes()
                         .value(QLatin1String("name"))
                         .compare(QLatin1String("GoToDesktop"), Qt::CaseInsensitive) == 0;
        } else if (inGoTo && xml.name() == QLatin1String("to")) {
            directions << xml.readElementText().trimmed();
            --depth;
        }
    }
    return directions;
}

}  // namespace

BindingSource bindingSourceOf(const QString& windowManagerName) {
    const QString name = windowManagerName.toLower();
    if (name.contains(QLatin1String("marco"))) return BindingSource::Marco;
    // Has to come before the mutter test: a name holding both words, such as "Mutter (Muffin)",
    // must give None and not Gnome.
    if (name.contains(QLatin1String("muffin"))) return BindingSource::None;
    if (name.contains(QLatin1String("gnome shell")) || name.contains(QLatin1String("mutter")) ||
        name.contains(QLatin1String("metacity"))) {
        return BindingSource::Gnome;
    }
    if (name.contains(QLatin1String("xfwm4"))) return BindingSource::Xfwm4;
    if (name.contains(QLatin1String("openbox"))) return BindingSource::Openbox;
    return BindingSource::None;
}

namespace Bindings {

QStringList fromGSettings(const QString& printed) {
    // Only quoted text is collected, so the type prefix and brackets of "@as []" leave an empty
    // list.
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    QStringList strings;
    for (auto it = quoted.globalMatch(printed); it.hasNext();) strings << it.next().captured(1);
    return strings;
}

DesktopBindings fromXfconf(const QString& listing) {
    DesktopBindings custom;
    DesktopBindings defaults;
    bool anyCustom = false;
    // For "/xfwm4/custom/<Primary><Alt>Left  left_workspace_key" the captures are "custom",
    // "<Primary><Alt>Left" and "left_workspace_key". A line with a further word after the action
    // does not match.
    static const QRegularExpression line(
        QStringLiteral("^/xfwm4/(custom|default)/(\\S+)\\s+(\\S+)\\s*$"));
    for (const QString& l : listing.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch()) continue;
        const bool isCustom = m.captured(1) == QLatin1String("custom");
        // Any matching custom line counts, even one for an unrelated action. The defaults are then
        // ignored as a whole, so the two sets are never mixed.
        anyCustom = anyCustom || isCustom;
        DesktopBindings& into = isCustom ? custom : defaults;
        if (m.captured(3) == QLatin1String("left_workspace_key")) into.left << m.captured(2);
        if (m.captured(3) == QLatin1String("right_workspace_key")) into.right << m.captured(2);
    }
    return anyCustom ? custom : defaults;
}

DesktopBindings fromOpenbox(const QByteArray& rcXml) {
    DesktopBindings bindings;
    QXmlStreamReader xml(rcXml);
    // The names of the open elements around the reader's position, outermost first.
    QStringList path;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (!path.isEmpty()) path.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        // The current element is not on the path yet, so its last name is the parent.
        // goToDirections consumes the keybind up to its closing tag, which is why this branch
        // continues without pushing a name that nothing would remove.
        if (xml.name() == QLatin1String("keybind") && path.endsWith(QStringLiteral("keyboard"))) {
            const QString key =
                fromOpenboxKey(xml.attributes().value(QLatin1String("key")).toString());
            for (const QString& direction : goToDirections(xml)) {
                addByDirection(bindings, direction, key);
            }
            continue;
        }
        path << xml.name().toString();
    }
    return bindings;
}

QVariant hotKeyEntry(const QStringList& accelerators) {
    // "" and "disabled", how the settings tools write "no binding", parse
    // as no key, like the keys we cannot grab.
    for (const QString& accelerator : accelerators) {
        // An accelerator that does not parse is passed over without ending the search: with
        // ["<Hyper>Left", "<Alt>Left"] the second one makes the entry.
        if (const auto parsed = parseAccelerator(accelerator)) {
            const QVariantList parameters{qlonglong(65535), qlonglong(parsed->first),
                                          qulonglong(parsed->second)};
            return QVariantMap{
                {QStringLiteral("enabled"), true},
                {QStringLiteral("value"), QVariantMap{{QStringLiteral("parameters"), parameters}}}};
        }
    }
    return QVariantMap{{QStringLiteral("enabled"), false}};
}

}  // namespace Bindings

}  // namespace ordivo
