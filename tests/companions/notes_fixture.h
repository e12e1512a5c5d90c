#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <functional>
#include <optional>

#include "platform/sim/sim_platform.h"

namespace ordivo::testing {

// Sets or clears an environment variable for a test and puts it back after.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<QByteArray> value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) saved_ = qgetenv(name);
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (saved_) {
            qputenv(name_, *saved_);
        } else {
            qunsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<QByteArray> saved_;
};

// A fresh simulated platform whose sync root is a folder of its own home.
struct NotesFixture {
    ScopedEnv noRoot{"ORDIVO_SYNC_ROOT", std::nullopt};
    sim::SimPlatform platform;
    QString root = platform.home() + QStringLiteral("/sync");
    ScopedEnv rootEnv{"ORDIVO_SYNC_ROOT", root.toUtf8()};
    bool made = QDir().mkpath(root);

    QString notesFolder() const { return root + QStringLiteral("/Notas"); }
};

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs Qt's events (where file-system notices arrive) and the virtual
// clock's due work until `done` holds or a generous time-out passes.
inline bool waitUntil(sim::SimPlatform& platform, const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        platform.clock().runPending();
        if (done()) return true;
        QThread::msleep(5);
    }
    return done();
}

// A few rounds of Qt's events and the clock's due work, for checking that
// nothing more arrives.
inline void pump(sim::SimPlatform& platform, int rounds = 20) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        platform.clock().runPending();
        QThread::msleep(5);
    }
}

}  // namespace ordivo::testing
