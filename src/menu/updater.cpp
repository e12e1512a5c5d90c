#include "menu/updater.h"

#include <QCoreApplication>

namespace ordivo {

Updater::Updater(QObject* parent) : QObject(parent) {}
Updater::~Updater() = default;

// TODO(subsystem 4): first check 10 s later, then every 6 hours.
void Updater::start() {}

// TODO(subsystem 4): the feed check.
void Updater::check(std::function<void()> done) {
    if (done) done();
}

// TODO(subsystem 4): download, verify, stage, swap and relaunch.
void Updater::install(std::function<void()> done) {
    if (done) done();
}

QString Updater::current() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

// TODO(subsystem 4): the dotted-number comparison.
bool Updater::isNewer(const QString& a, const QString& b) {
    (void)a, (void)b;
    return false;
}

void Updater::setAvailable(const std::optional<Release>& release) {
    if (release == available_) return;
    available_ = release;
    Q_EMIT availableChanged();
}

void Updater::setPhase(const Phase& phase) {
    if (phase == phase_) return;
    phase_ = phase;
    Q_EMIT phaseChanged();
}

void Updater::setLastCheck(const std::optional<QDateTime>& when) {
    if (when == lastCheck_) return;
    lastCheck_ = when;
    Q_EMIT lastCheckChanged();
}

}  // namespace ordivo
