/*
 * Picks the platform the application runs on and reports the choice. open reads ORDIVO_DESKTOP and
 * either keeps what openReal built or drops it and goes on to openSimulated with a scenario path.
 * Both helpers fill kind_ and platform_, while reason_ carries the explanation from the attempt at
 * the real desktop through to stderr and to logChoice. open has to run before platform() is used,
 * and logChoice reads the state it leaves behind.
 */
#include "desktop_session.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include "app/log.h"
#include "app/model/workspace_store.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_platform.h"

namespace ordivo {

QString DesktopSession::scenarioPath(const QStringList& arguments) {
    // The first "--scenario" counts, and it needs a value after it. With the arguments "ordivo
    // --scenario", at is 1 and 1 + 1 < 2 is false, so the environment is asked next.
    const qsizetype at = arguments.indexOf(QStringLiteral("--scenario"));
    if (at >= 0 && at + 1 < arguments.size()) return arguments.at(at + 1);
    const QString fromEnvironment = qEnvironmentVariable("ORDIVO_SCENARIO");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return QStringLiteral(":/scenarios/default.json");
}

namespace {

// Where the workspace file is, and what start-up does with it.
QString workspaceFileLine(const QString& origin) {
    return QStringLiteral("ordivo: workspace file ") + WorkspaceStore::filePath() +
           QStringLiteral(" (") + origin + QStringLiteral(")\n");
}

// The answer depends on the moment of the call: once the file has been created it reads "kept as
// it is", so ask before writing it.
QString workspaceOrigin() {
    return QFileInfo::exists(WorkspaceStore::filePath()) ? QStringLiteral("kept as it is")
                                                         : QStringLiteral("written at start-up");
}

}  // namespace

bool DesktopSession::open(const QStringList& arguments) {
    QTextStream err(stderr);
    const QString forced = qEnvironmentVariable("ORDIVO_DESKTOP");
    if (forced == QLatin1String("real")) {
        if (!openReal()) {
            err << "ordivo: the real desktop was asked for (ORDIVO_DESKTOP=real) but cannot "
                   "serve here: "
                << reason_ << "\n"
                << "ordivo: run without --real (or with ORDIVO_DESKTOP=sim) for the simulated "
                   "desktop\n";
            return false;
        }
        announceReal();
        if (!platform_->ax().isTrusted()) {
            err << "ordivo: no window manager yet: waiting for one to start\n";
        }
        return true;
    }
    // Any value other than "real" or "sim", including none at all, leads to the automatic choice.
    if (forced != QLatin1String("sim")) {
        // Beside a running window manager only: without one nothing could be
        // placed, and a session that has none is not a desktop to arrange.
        if (openReal() && platform_->ax().isTrusted()) {
            announceReal();
            return true;
        }
        // A usable backend may leave the reason empty when only the window manager is absent.
        // Filling it in lets both stderr and logChoice explain the fallback.
        if (reason_.isEmpty()) reason_ = QStringLiteral("no hay gestor de ventanas");
        // Not usable here: the simulated desktop instead, with the reason kept.
        const QString reason = reason_;
        // The scope was built on *platform_, so it goes first.
        scope_.reset();
        platform_.reset();
        reason_ = reason;
    }
    return openSimulated(scenarioPath(arguments));
}

bool DesktopSession::openReal() {
    auto real = std::make_unique<RealPlatform>();
    const bool usable = !real->desktopBackend().isEmpty();
    // Read before the move below, which leaves `real` null.
    reason_ = real->desktopUnavailableReason();
    kind_ = Kind::Real;
    platform_ = std::move(real);
    scope_ = std::make_unique<PlatformScope>(*platform_);
    return usable;
}

void DesktopSession::announceReal() const {
    QTextStream(stderr) << "ordivo: real desktop\n"
                        << "ordivo: log " << Log::filePath() << "\n"
                        << workspaceFileLine(workspaceOrigin());
}

// An empty reason_ with a simulated desktop means it was asked for, so nothing is logged.
void DesktopSession::logChoice() const {
    // On X11 without a window manager yet the services are in place but
    // nothing can be placed; the permission timer starts the engine once one
    // appears.
    if (kind_ == Kind::Real && reason_.isEmpty() && !platform_->ax().isTrusted()) {
        Log::info(QStringLiteral(
            "escritorio real: no hay gestor de ventanas; espero a que arranque uno"));
        return;
    }
    if (reason_.isEmpty()) return;
    if (kind_ == Kind::Real) {
        Log::info(QStringLiteral("escritorio real: ") + reason_);
    } else {
        Log::info(QStringLiteral("escritorio simulado: ") + reason_);
    }
}

bool DesktopSession::openSimulated(const QString& scenario) {
    QTextStream err(stderr);
    kind_ = Kind::Simulated;
    sim::SimPlatform::Options options;
    options.userFolders = true;
    options.realTime = true;
    auto simulated = std::make_unique<sim::SimPlatform>(options);
    // platform_ only exposes the base type, so this reference keeps the simulated interface within
    // reach for loading the scenario. Moving the unique_ptr does not move the object, and the
    // reference stays valid.
    sim::SimPlatform& desktop = *simulated;
    platform_ = std::move(simulated);
    // The quit of the application is its end, announced at once: the loop
    // does not turn again after aboutToQuit.
    relay_ = std::make_unique<QObject>();
    NotificationCenter& center = platform_->notifications(NotificationCenterKind::Application);
    // The application object must exist by now. relay_ is the connection's context: as the last
    // member declared it is destroyed before platform_, which cuts the connection while `center`
    // still exists.
    QObject::connect(
        QCoreApplication::instance(), &QCoreApplication::aboutToQuit, relay_.get(), [&center] {
            center.post(Notification{ApplicationNotification::willTerminate, std::nullopt, {}},
                        true);
        });

    QFile file(scenario);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "ordivo: cannot read the scenario " << scenario << "\n";
        return false;
    }
    // Text that does not parse as a JSON object becomes an empty object here, and loadScenario is
    // given that.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    if (const std::optional<QString> error = sim::loadScenario(desktop.desktop(), object)) {
        err << "ordivo: " << scenario << ": " << *error << "\n";
        return false;
    }

    const QString workspaceFile = WorkspaceStore::filePath();
    // Taken before the file may be seeded, so a workspace written below is not reported as one
    // that was already there.
    QString origin = workspaceOrigin();
    // An existing workspace file is left untouched, whatever the scenario holds.
    if (!QFileInfo::exists(workspaceFile)) {
        if (object.contains(QStringLiteral("workspace"))) {
            QFile seed(workspaceFile);
            if (seed.open(QIODevice::WriteOnly)) {
                seed.write(QJsonDocument(object[QStringLiteral("workspace")].toObject()).toJson());
                // Set only once the file could be opened; otherwise the report stays at "written
                // at start-up".
                origin = QStringLiteral("written from the scenario");
            }
        }
    }
    err << "ordivo: simulated desktop from " << scenario << "\n";
    if (!reason_.isEmpty())
        err << "ordivo: the real desktop cannot serve here: " << reason_ << "\n";
    err << "ordivo: log " << Log::filePath() << "\n" << workspaceFileLine(origin);
    err.flush();
    return true;
}

}  // namespace ordivo
