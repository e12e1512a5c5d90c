#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "platform/preferences.h"
#include "platform/tools.h"

namespace ordivo {

// Domains and keys that more than one reader names.
namespace PreferenceNames {
inline const QString symbolicHotKeysDomain = QStringLiteral("com.apple.symbolichotkeys");
inline const QString symbolicHotKeys = QStringLiteral("AppleSymbolicHotKeys");
inline const QString globalDomain = QStringLiteral("NSGlobalDomain");
inline const QString swipeScrollDirection = QStringLiteral("com.apple.swipescrolldirection");
}  // namespace PreferenceNames

// The preferences of a Linux desktop that mean the same as keys of other
// systems' domains, read from the desktop's settings (GSettings):
//  * "com.apple.symbolichotkeys" / "AppleSymbolicHotKeys": a dictionary
//    with the entries "79" and "81" (move one desktop left, right) made
//    from the window manager's "switch-to-workspace-left" and "-right" key
//    bindings (org.gnome.desktop.wm.keybindings): the first binding whose
//    key has a key code, as { "enabled": true, "value": { "parameters":
//    [65535, key code, modifier flags] } }; no binding at all gives
//    { "enabled": false }; an entry the desktop does not publish is left out.
//  * "NSGlobalDomain" / "com.apple.swipescrolldirection": the touchpad's
//    "natural-scroll" (org.gnome.desktop.peripherals.touchpad).
// Everything else is missing. Values are read once and kept until their
// domain is synchronised.
class DesktopPreferences final : public SystemPreferences {
  public:
    // The printed value of a settings key (GVariant text, as `gsettings
    // get` prints it); none when the schema or the key does not exist.
    using Reader = std::function<std::optional<QString>(const QString& schema, const QString& key)>;

    explicit DesktopPreferences(Reader reader) : reader_(std::move(reader)) {}
    // Reads through the tools table's "gsettings" program, looked up at
    // each read; nothing is read while it has none.
    static Reader gsettings(const Tools& tools);

    QVariant value(const QString& domain, const QString& key) const override;
    void synchronize(const QString& domain) override;

    // The symbolic hot-key entry of a printed list of key bindings
    // ("['<Super>Page_Up', '<Control><Alt>Left']"); invalid when none of
    // them can be expressed.
    static QVariant hotKeyEntry(const QString& bindings);

  private:
    QVariant read(const QString& domain, const QString& key) const;

    Reader reader_;
    mutable QMutex mutex_;
    mutable QHash<QString, QHash<QString, QVariant>> cache_;
};

}  // namespace ordivo
