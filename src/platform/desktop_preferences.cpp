/*
 * Learns the desktop-switch keys and the touchpad scroll direction from the desktop's own settings
 * programs and files, and serves them as preference values. A read runs on the executor and hands
 * its result back through the main loop to finished, which stores it under a mutex, adjusts the
 * monitor processes and notifies observers. Output from a monitor starts another read, which
 * closes the circle. value answers from the last stored result and never runs a program, so until
 * the first read ends it sees only the initial values.
 */
#include "platform/desktop_preferences.h"

#include <QFile>
#include <QProcess>
#include <QVariantMap>
#include <vector>

namespace ordivo {

namespace {

using namespace PreferenceNames;
const QString kGSettings = QStringLiteral("gsettings");
const QString kXfconf = QStringLiteral("xfconf-query");
const QString kTouchpad = QStringLiteral("org.gnome.desktop.peripherals.touchpad");
const QString kNaturalScroll = QStringLiteral("natural-scroll");
const QString kShortcutsChannel = QStringLiteral("xfce4-keyboard-shortcuts");
// Waited for one program at most, in milliseconds.
constexpr int kRunTimeout = 2000;

// What a background read needs, resolved on the main thread: the job never
// touches the platform, which may go before it ends.
struct ReadInput {
    std::optional<QString> gsettings;
    std::optional<QString> xfconf;
    QString configHome;
    DesktopPreferences::WindowManagerReader windowManager;
};

// The settings programs find the session bus without a display. Given one
// and no session bus, GIO and xfconf would start a bus of their own through
// dbus-launch on that display, which outlives us.
QProcessEnvironment settingsEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    return environment;
}

DesktopBindings gsettingsBindings(const ReadInput& in, const QString& schema) {
    auto get = [&](const QString& key) {
        // A failed run counts as an empty list: that direction simply has no key, and the other is
        // still asked for.
        const std::optional<QString> printed =
            runSettingsProgram(in.gsettings, {QStringLiteral("get"), schema, key});
        return printed ? Bindings::fromGSettings(*printed) : QStringList();
    };
    return {get(QStringLiteral("switch-to-workspace-left")),
            get(QStringLiteral("switch-to-workspace-right"))};
}

// The rc.xml openbox loaded, else the user's, else the system's.
QByteArray openboxConfig(const ReadInput& in, const WindowManagerIdentity& identity) {
    const QStringList candidates{identity.configFile,
                                 in.configHome + QStringLiteral("/openbox/rc.xml"),
                                 QStringLiteral("/etc/xdg/openbox/rc.xml")};
    // The first file that opens is used alone, even when it binds no desktop keys; the later ones
    // are not merged in.
    for (const QString& path : candidates) {
        QFile file(path);
        if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) return file.readAll();
    }
    return {};
}

DesktopPreferences::Values readValues(const ReadInput& in) {
    DesktopPreferences::Values values;
    // Everything from here on may block, since each program is waited for; that is why this
    // function runs as an executor job on its own copy of the input.
    const std::optional<WindowManagerIdentity> identity = in.windowManager();
    values.source = identity ? bindingSourceOf(identity->name) : BindingSource::None;
    switch (values.source) {
        case BindingSource::Gnome:
            values.bindings =
                gsettingsBindings(in, QStringLiteral("org.gnome.desktop.wm.keybindings"));
            break;
        case BindingSource::Marco:
            values.bindings =
                gsettingsBindings(in, QStringLiteral("org.mate.Marco.global-keybindings"));
            break;
        case BindingSource::Xfwm4:
            if (const auto listing =
                    runSettingsProgram(in.xfconf, {QStringLiteral("-c"), kShortcutsChannel,
                                                   QStringLiteral("-l"), QStringLiteral("-v")})) {
                values.bindings = Bindings::fromXfconf(*listing);
            }
            break;
        case BindingSource::Openbox:
            // The identity holds a value here, because without one the source is None.
            values.bindings = Bindings::fromOpenbox(openboxConfig(in, *identity));
            break;
        case BindingSource::None:
            break;
    }
    // Asked whichever window manager runs, as the scroll direction does not depend on the binding
    // source.
    const std::optional<QString> natural =
        runSettingsProgram(in.gsettings, {QStringLiteral("get"), kTouchpad, kNaturalScroll});
    // Any other answer, or none, leaves the field untouched, so a failed run is not mistaken for
    // "false".
    if (natural == QLatin1String("true")) values.naturalScroll = true;
    if (natural == QLatin1String("false")) values.naturalScroll = false;
    return values;
}

}  // namespace

std::optional<QString> runSettingsProgram(const std::optional<QString>& program,
                                          const QStringList& arguments) {
    if (!program) return std::nullopt;
    QProcess process;
    process.setProcessEnvironment(settingsEnvironment());
    process.start(*program, arguments);
    // A program that does not start, outlasts the timeout, crashes or returns a non-zero code
    // gives no answer at all, and its output is discarded. The kill and the second wait are for
    // the timeout case, so that the process is gone before its QProcess is destroyed. A hanging
    // program can thus hold the caller for the 2000 ms of the first wait and then for the second.
    if (!process.waitForFinished(kRunTimeout) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(kRunTimeout);
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Held through a shared pointer so that the completion of a read can tell, by a weak one, whether
// the owner still exists.
struct DesktopPreferences::State {
    // At most one read is in flight. Requests that arrive meanwhile set `again`, so three of them
    // lead to one further read, not three.
    bool reading = false;
    bool again = false;
    bool readOnce = false;
    // The source the monitors were last set up for; empty until the first read has ended.
    std::optional<BindingSource> followed;
    std::vector<std::unique_ptr<QProcess>> monitors;

    void stopMonitors() {
        for (const auto& monitor : monitors) {
            // Disconnected before the kill, because output that arrives during the wait would
            // otherwise call back into the owner and start a read.
            monitor->disconnect();
            monitor->kill();
            monitor->waitForFinished(kRunTimeout);
        }
        monitors.clear();
    }
    ~State() { stopMonitors(); }
};

DesktopPreferences::DesktopPreferences(const Tools& tools, QString configHome,
                                       WindowManagerReader windowManager, MainLoop& loop,
                                       Executor& executor)
    : tools_(tools),
      configHome_(std::move(configHome)),
      windowManager_(std::move(windowManager)),
      loop_(loop),
      executor_(executor),
      state_(std::make_shared<State>()) {}

DesktopPreferences::~DesktopPreferences() = default;

void DesktopPreferences::start() {
    read();
}

void DesktopPreferences::read() {
    if (state_->reading) {
        // Once more when this one ends: it may have read before the change.
        state_->again = true;
        return;
    }
    state_->reading = true;
    ReadInput input{tools_.resolve(kGSettings), tools_.resolve(kXfconf), configHome_,
                    windowManager_};
    std::weak_ptr<State> alive = state_;
    executor_.run<Values>(
        loop_, [input = std::move(input)] { return readValues(input); },
        [this, alive](Values values) {
            // The state goes with its owner, so a pointer that no longer locks means `this` is
            // gone and must not be touched.
            if (!alive.lock()) return;
            finished(values);
        });
}

void DesktopPreferences::finished(const Values& values) {
    State& s = *state_;
    s.reading = false;
    // The first result is announced even when it equals the initial values.
    const bool first = !s.readOnce;
    s.readOnce = true;
    bool changed = false;
    {
        // The lock covers only the comparison and the assignment. It is released before observers
        // are notified, since value takes the same mutex.
        const QMutexLocker locker(&mutex_);
        changed = !(values_ == values);
        values_ = values;
    }
    followChanges(values.source);
    // `reading` was cleared above, so this call really starts a read; with the flag still set it
    // would only mark `again` once more.
    if (s.again) {
        s.again = false;
        read();
    }
    if (first || changed) notifyObservers();
}

void DesktopPreferences::followChanges(BindingSource source) {
    State& s = *state_;
    // An unchanged source keeps its running monitors. The empty optional equals no source, so the
    // first call goes on even for None and starts the touchpad monitor.
    if (s.followed == source) return;
    s.followed = source;
    s.stopMonitors();
    // The touchpad is watched for every source. Openbox and None add no second monitor, so their
    // bindings are read again only along with another cause, such as synchronize.
    QList<QPair<QString, QStringList>> commands{
        {kGSettings, {QStringLiteral("monitor"), kTouchpad, kNaturalScroll}}};
    if (source == BindingSource::Gnome) {
        commands.append(
            {kGSettings,
             {QStringLiteral("monitor"), QStringLiteral("org.gnome.desktop.wm.keybindings")}});
    } else if (source == BindingSource::Marco) {
        commands.append(
            {kGSettings,
             {QStringLiteral("monitor"), QStringLiteral("org.mate.Marco.global-keybindings")}});
    } else if (source == BindingSource::Xfwm4) {
        commands.append({kXfconf, {QStringLiteral("-c"), kShortcutsChannel, QStringLiteral("-m")}});
    }
    for (const auto& [tool, arguments] : std::as_const(commands)) {
        const std::optional<QString> program = tools_.resolve(tool);
        // Without the program there is nothing to watch with; the other commands still get their
        // monitors.
        if (!program) continue;
        auto monitor = std::make_unique<QProcess>();
        // Nobody reads the error output of these long-running processes, so it is sent away
        // instead of piling up in a buffer.
        monitor->setStandardErrorFile(QProcess::nullDevice());
        monitor->setProcessEnvironment(settingsEnvironment());
        QProcess* p = monitor.get();
        // Every line is a change; what changed is read again as a whole.
        QObject::connect(p, &QProcess::readyReadStandardOutput, p, [this, p] {
            // The text itself is not used, but it has to be taken out or the buffer would grow
            // with every change.
            p->readAllStandardOutput();
            read();
        });
        p->start(*program, arguments);
        s.monitors.push_back(std::move(monitor));
    }
}

QVariant DesktopPreferences::value(const QString& domain, const QString& key) const {
    const QMutexLocker locker(&mutex_);
    // This key has an answer even when no binding is known: both entries then say that they are
    // not enabled.
    if (domain == symbolicHotKeysDomain && key == symbolicHotKeys) {
        return QVariantMap{{QStringLiteral("79"), Bindings::hotKeyEntry(values_.bindings.left)},
                           {QStringLiteral("81"), Bindings::hotKeyEntry(values_.bindings.right)}};
    }
    // While the scroll direction is unknown the condition fails and the result is an invalid
    // QVariant, which differs from an explicit false.
    if (domain == globalDomain && key == swipeScrollDirection && values_.naturalScroll) {
        return *values_.naturalScroll;
    }
    return {};
}

// The domain plays no part, as a read fetches everything. The call only queues that read, so value
// goes on giving the old answers until finished has run.
void DesktopPreferences::synchronize(const QString&) {
    read();
}

}  // namespace ordivo
