#pragma once

#include <QString>
#include <QStringList>

#include "platform/defaults.h"

// Every user-defaults key of the system, declared once with its type and
// default. Features read them at the point of use through Defaults::get.
namespace ordivo::Keys {

inline const DefaultsKey<double> gap{"gap", 8.0};
inline const DefaultsKey<bool> openAppsAtLaunch{"openAppsAtLaunch", true};
inline const DefaultsKey<bool> relaunchingForUpdate{"relaunchingForUpdate", false};
// The release feed the updater reads, and the public key (base64 DER) that
// release archives must be signed with.
inline const DefaultsKey<QString> updateFeed{
    "updateFeed", QStringLiteral("https://" ORDIVO_UPDATE_HOST "/apps/ordivo/latest.json")};
inline const DefaultsKey<QString> updatePublicKey{"updatePublicKey",
                                                  QStringLiteral(ORDIVO_UPDATE_KEY)};
inline const DefaultsKey<QStringList> excludedApps{"excludedApps", {}};
// The screen the Dock is pinned to; empty for none.
inline const DefaultsKey<QString> dockScreen{"dockScreen", {}};
inline const DefaultsKey<bool> altTab{"altTab", true};
// Resting the pointer on an outer screen edge opens the window drawer.
inline const DefaultsKey<bool> drawerEdge{"drawerEdge", true};
// The border around the focused window; on unless set to false.
inline const DefaultsKey<bool> focusBorder{"focusBorder", true};
// The conversion targets shown while files are dragged.
inline const DefaultsKey<bool> convertRing{"convertRing", true};
// Super+Alt-click shows agents what lies under the pointer.
inline const DefaultsKey<bool> pointer{"pointer", true};
// Moving to the neighbouring desktop without the system's animation.
inline const DefaultsKey<bool> instantSpaces{"instantSpaces", false};
// Written by the menu panel's footer toggles.
inline const DefaultsKey<bool> keySounds{"keySounds", false};
// The click kit ("lineal", "tactil", "clicky"; any other value is "tactil")
// and the output volume of the key sounds, 0 to 1.
inline const DefaultsKey<QString> keySoundKit{"keySoundKit", QStringLiteral("tactil")};
inline const DefaultsKey<double> keySoundVolume{"keySoundVolume", 0.5};
inline const DefaultsKey<bool> clipHistory{"clipHistory", true};
// The clip fan: opened by shaking the pointer, how hard a shake must be
// ("low", "medium" or "high"; any other value is "medium"), and whether a
// picked clip is pasted into the application in front.
inline const DefaultsKey<bool> clipDeck{"clipDeck", true};
inline const DefaultsKey<QString> clipShakeSensitivity{"clipShakeSensitivity",
                                                       QStringLiteral("medium")};
inline const DefaultsKey<bool> clipPasteOnPick{"clipPasteOnPick", true};
// The screenshot-location takeover: turned off by the user; what the location
// settings held before it (a dictionary of strings); an earlier single value.
inline const DefaultsKey<bool> capturesDisabledByUser{"capturesDisabledByUser", false};
inline const QString capturesPreviousLocations = QStringLiteral("capturesPreviousLocations");
inline const DefaultsKey<QString> capturesPreviousLocation{"capturesPreviousLocation", {}};
// Names suggested for fresh screenshots by the language model.
inline const DefaultsKey<bool> suggestNames{"suggestNames", true};
// The local agent server, and the words of windows it never captures.
inline const DefaultsKey<bool> mcpServer{"mcpServer", false};
inline const DefaultsKey<QString> mcpBlocked{
    "mcpBlocked", QStringLiteral("1Password, Bitwarden, Infisical, Contraseñas, Passwords, "
                                 "Llaveros, Keychain, API keys")};
// Applications whose copies the clipboard history never records: password
// managers, by their identifiers on other systems and their desktop-entry
// ids here.
inline const DefaultsKey<QStringList> clipIgnoredApps{
    "clipIgnoredApps",
    {QStringLiteral("com.1password.1password"), QStringLiteral("com.agilebits.onepassword7"),
     QStringLiteral("com.apple.keychainaccess"), QStringLiteral("com.apple.Passwords"),
     QStringLiteral("com.bitwarden.desktop"), QStringLiteral("org.keepassxc.KeePassXC"),
     QStringLiteral("1password"), QStringLiteral("bitwarden"),
     QStringLiteral("org.gnome.seahorse.Application"), QStringLiteral("org.gnome.World.Secrets"),
     QStringLiteral("org.kde.kwalletmanager5")}};
// A double copy sends the newest clip to Lumbra.
inline const DefaultsKey<bool> clipDoubleCopyLumbra{"clipDoubleCopyLumbra", true};
// The shelf's tab, shared by every captures panel: "captures" or "downloads".
inline const DefaultsKey<QString> dryingTab{"dryingTab", QStringLiteral("captures")};

}  // namespace ordivo::Keys
