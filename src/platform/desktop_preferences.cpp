#include "platform/desktop_preferences.h"

#include <QProcess>
#include <QRegularExpression>
#include <QVariantList>
#include <QVariantMap>

#include "platform/input.h"
#include "platform/x11/x11_keymap.h"

namespace ordivo {

namespace {

using namespace PreferenceNames;
const QString kBindings = QStringLiteral("org.gnome.desktop.wm.keybindings");
const QString kTouchpad = QStringLiteral("org.gnome.desktop.peripherals.touchpad");
// Waited for a settings read at most, in milliseconds.
constexpr int kReadTimeout = 2000;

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
        {QStringLiteral("alt"), ModifierFlag::option},
        {QStringLiteral("mod1"), ModifierFlag::option},
        {QStringLiteral("shift"), ModifierFlag::shift},
        {QStringLiteral("super"), ModifierFlag::command},
        {QStringLiteral("mod4"), ModifierFlag::command},
    };
    static const QRegularExpression form(QStringLiteral("^((?:<[A-Za-z0-9]+>)*)([^<>]+)$"));
    const QRegularExpressionMatch m = form.match(accelerator.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    std::uint64_t flags = 0;
    static const QRegularExpression each(QStringLiteral("<([A-Za-z0-9]+)>"));
    for (auto it = each.globalMatch(m.captured(1)); it.hasNext();) {
        const QString name = it.next().captured(1).toLower();
        if (!modifiers.contains(name)) return std::nullopt;
        flags |= modifiers.value(name);
    }
    const std::optional<std::uint32_t> keysym = keysymNamed(m.captured(2));
    if (!keysym) return std::nullopt;
    const std::optional<int> code = x11::keyCodeOfKeysym(*keysym);
    if (!code) return std::nullopt;
    return QPair<int, std::uint64_t>(*code, flags);
}

}  // namespace

DesktopPreferences::Reader DesktopPreferences::gsettings(const Tools& tools) {
    const Tools* table = &tools;
    return [table](const QString& schema, const QString& key) -> std::optional<QString> {
        const std::optional<QString> program = table->resolve(QStringLiteral("gsettings"));
        if (!program) return std::nullopt;
        QProcess process;
        process.start(*program, {QStringLiteral("get"), schema, key});
        if (!process.waitForFinished(kReadTimeout) ||
            process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            process.kill();
            return std::nullopt;
        }
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
}

QVariant DesktopPreferences::hotKeyEntry(const QString& bindings) {
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    QStringList accelerators;
    for (auto it = quoted.globalMatch(bindings); it.hasNext();) {
        accelerators.append(it.next().captured(1));
    }
    if (accelerators.isEmpty()) {
        return QVariantMap{{QStringLiteral("enabled"), false}};
    }
    for (const QString& accelerator : std::as_const(accelerators)) {
        if (const auto parsed = parseAccelerator(accelerator)) {
            const QVariantList parameters{qlonglong(65535), qlonglong(parsed->first),
                                          qulonglong(parsed->second)};
            return QVariantMap{
                {QStringLiteral("enabled"), true},
                {QStringLiteral("value"), QVariantMap{{QStringLiteral("parameters"), parameters}}}};
        }
    }
    return {};
}

QVariant DesktopPreferences::read(const QString& domain, const QString& key) const {
    if (domain == symbolicHotKeysDomain && key == symbolicHotKeys) {
        QVariantMap entries;
        const QPair<QString, QString> moves[] = {
            {QStringLiteral("79"), QStringLiteral("switch-to-workspace-left")},
            {QStringLiteral("81"), QStringLiteral("switch-to-workspace-right")},
        };
        for (const auto& [entry, binding] : moves) {
            if (const std::optional<QString> printed = reader_(kBindings, binding)) {
                const QVariant e = hotKeyEntry(*printed);
                if (e.isValid()) entries.insert(entry, e);
            }
        }
        return entries.isEmpty() ? QVariant() : QVariant(entries);
    }
    if (domain == globalDomain && key == swipeScrollDirection) {
        const std::optional<QString> printed = reader_(kTouchpad, QStringLiteral("natural-scroll"));
        if (printed == QLatin1String("true")) return true;
        if (printed == QLatin1String("false")) return false;
    }
    return {};
}

QVariant DesktopPreferences::value(const QString& domain, const QString& key) const {
    {
        const QMutexLocker locker(&mutex_);
        const auto d = cache_.constFind(domain);
        if (d != cache_.constEnd() && d->contains(key)) return d->value(key);
    }
    const QVariant v = read(domain, key);
    const QMutexLocker locker(&mutex_);
    cache_[domain].insert(key, v);
    return v;
}

void DesktopPreferences::synchronize(const QString& domain) {
    const QMutexLocker locker(&mutex_);
    cache_.remove(domain);
}

}  // namespace ordivo
