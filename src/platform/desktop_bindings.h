#pragma once

// Where a window manager keeps its "move one desktop left / right" key
// bindings, and the parsers for each place. Pure: the callers run the
// programs and read the files.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace ordivo {

// The running EWMH window manager as it announces itself: the _NET_WM_NAME
// of its _NET_SUPPORTING_WM_CHECK window, and the configuration file it
// says it loaded (openbox's _OB_CONFIG_FILE; empty elsewhere).
struct WindowManagerIdentity {
    QString name;
    QString configFile;
};

// Who publishes the bindings of a window manager of that name.
enum class BindingSource {
    None,     // nobody we can read: no desktop key is taken over
    Gnome,    // gsettings org.gnome.desktop.wm.keybindings (GNOME Shell, Mutter, Metacity)
    Marco,    // gsettings org.mate.Marco.global-keybindings
    Xfwm4,    // xfconf channel xfce4-keyboard-shortcuts
    Openbox,  // its rc.xml
};
BindingSource bindingSourceOf(const QString& windowManagerName);

// The accelerators bound to each direction, in the window manager's order,
// written as GTK accelerators ("<Control><Alt>Left").
struct DesktopBindings {
    QStringList left;
    QStringList right;
    friend bool operator==(const DesktopBindings&, const DesktopBindings&) = default;
};

namespace Bindings {

// The strings of a value as `gsettings get` prints it: a list
// ("['<Super>Page_Up', '<Control><Alt>Left']", "@as []") or one string
// ("'<Control><Alt>Left'").
QStringList fromGSettings(const QString& printed);
// `xfconf-query -c xfce4-keyboard-shortcuts -l -v`: the user's own
// shortcuts (/xfwm4/custom) when there are any, else the defaults.
DesktopBindings fromXfconf(const QString& listing);
// An openbox rc.xml: the keybinds directly under <keyboard> (not chains)
// whose action is GoToDesktop left or right.
DesktopBindings fromOpenbox(const QByteArray& rcXml);

// The symbolic hot-key entry of the bindings of one direction: the first
// one a key code can express, as { "enabled": true, "value":
// { "parameters": [65535, key code, modifier flags] } }; { "enabled": false }
// when there is none (no binding, only "" or "disabled", or only keys we
// cannot take over).
QVariant hotKeyEntry(const QStringList& accelerators);

}  // namespace Bindings

}  // namespace ordivo
