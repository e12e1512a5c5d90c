#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "platform/desktop_bindings.h"
#include "platform/executor.h"
#include "platform/main_loop.h"
#include "platform/preferences.h"
#include "platform/tools.h"

namespace ordivo {

// Runs a desktop settings program (gsettings, xfconf-query) and gives its
// trimmed standard output when it ended well within 2 s. It runs without a
// display, so it never starts a session bus of its own through it.
std::optional<QString> runSettingsProgram(const std::optional<QString>& program,
                                          const QStringList& arguments);

// Domains and keys that more than one reader names.
namespace PreferenceNames {
inline const QString symbolicHotKeysDomain = QStringLiteral("com.apple.symbolichotkeys");
inline const QString symbolicHotKeys = QStringLiteral("AppleSymbolicHotKeys");
inline const QString globalDomain = QStringLiteral("NSGlobalDomain");
inline const QString swipeScrollDirection = QStringLiteral("com.apple.swipescrolldirection");
}  // namespace PreferenceNames

// The preferences of a Linux desktop that mean the same as keys of other
// systems' domains:
//  * "com.apple.symbolichotkeys" / "AppleSymbolicHotKeys": always the two
//    entries "79" and "81" (move one desktop left, right), made from the
//    running window manager's own bindings where it publishes them (see
//    BindingSource); a binding it does not publish, or that we cannot take
//    over, reads as disabled, so that no key of other programs is taken.
//  * "NSGlobalDomain" / "com.apple.swipescrolldirection": the touchpad's
//    "natural-scroll" (gsettings org.gnome.desktop.peripherals.touchpad).
// Everything else is missing.
//
// Reading runs programs and files, so it happens on the background
// executor; reads answer from the last values read, which start as "nothing
// published". start() reads once and then follows the sources that can
// announce changes (`gsettings monitor`, `xfconf-query -m`) as children of
// ours; synchronize() reads again. Observers hear of the first read and of
// every read that changed a value, on the main loop.
class DesktopPreferences final : public SystemPreferences {
  public:
    using WindowManagerReader = std::function<std::optional<WindowManagerIdentity>()>;

    // `tools` gives "gsettings" and "xfconf-query" (looked up at each read);
    // `configHome` holds the user's openbox/rc.xml; `windowManager` is asked
    // on the background thread.
    DesktopPreferences(const Tools& tools, QString configHome, WindowManagerReader windowManager,
                       MainLoop& loop, Executor& executor);
    ~DesktopPreferences() override;

    void start();
    QVariant value(const QString& domain, const QString& key) const override;
    void synchronize(const QString& domain) override;

    // What one read found.
    struct Values {
        BindingSource source = BindingSource::None;
        DesktopBindings bindings;
        std::optional<bool> naturalScroll;
        friend bool operator==(const Values&, const Values&) = default;
    };

  private:
    struct State;
    void read();
    void finished(const Values& values);
    void followChanges(BindingSource source);

    const Tools& tools_;
    QString configHome_;
    WindowManagerReader windowManager_;
    MainLoop& loop_;
    Executor& executor_;
    std::shared_ptr<State> state_;
    mutable QMutex mutex_;
    Values values_;
};

}  // namespace ordivo
