#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/main_loop.h"

namespace ordivo {

// How a typed read of a user default came out: the Parts' rules often differ
// between a key that is missing and one that holds the wrong type.
enum class ReadState { Missing, WrongType, Value };

template <typename T>
struct DefaultsRead {
    ReadState state = ReadState::Missing;
    T value{};
    bool has() const { return state == ReadState::Value; }
    T valueOr(T fallback) const { return has() ? value : fallback; }
};

// One user-defaults key, declared once with its type and default.
template <typename T>
struct DefaultsKey {
    const char* name;
    T fallback;
    QString key() const { return QString::fromLatin1(name); }
};

// The application's user defaults: a JSON object kept in one file, written
// atomically after every change. Changes are announced by one `changed()`
// signal per main-loop turn, however many keys changed in it.
//
// A file that cannot be read starts the defaults empty, but is never lost:
// before the first write replaces it, it is copied aside as
// "defaults-ilegible-N.json" (the first free N); when it can be neither
// copied nor moved, nothing is written over it and changes live in memory.
// Both are reported as one line each through the reporter. A write that
// fails (a full disk) is reported once too; the changes live in memory and
// the next change writes them all.
class Defaults final : public QObject {
    Q_OBJECT
  public:
    Defaults(QString filePath, MainLoop& loop);

    std::optional<QJsonValue> value(const QString& key) const;
    DefaultsRead<bool> readBool(const QString& key) const;
    DefaultsRead<double> readDouble(const QString& key) const;
    DefaultsRead<QString> readString(const QString& key) const;
    DefaultsRead<QStringList> readStringList(const QString& key) const;
    DefaultsRead<QJsonObject> readObject(const QString& key) const;

    // The value when the key holds the declared type, else the declared default.
    bool get(const DefaultsKey<bool>& key) const {
        return readBool(key.key()).valueOr(key.fallback);
    }
    double get(const DefaultsKey<double>& key) const {
        return readDouble(key.key()).valueOr(key.fallback);
    }
    QString get(const DefaultsKey<QString>& key) const {
        return readString(key.key()).valueOr(key.fallback);
    }
    QStringList get(const DefaultsKey<QStringList>& key) const {
        return readStringList(key.key()).valueOr(key.fallback);
    }

    // Writing a value equal to the stored one changes nothing and announces nothing.
    void set(const QString& key, const QJsonValue& value);
    void remove(const QString& key);
    template <typename T>
    void set(const DefaultsKey<T>& key, const T& value) {
        set(key.key(), toJson(value));
    }

    QString filePath() const { return filePath_; }

    // Where the defaults report what happened to their file, as log lines.
    // The file is read before the application's log exists: lines reported
    // before a reporter is set are kept and handed to it when it is set.
    void setReporter(std::function<void(const QString&)> report);
    // One line through the reporter; the real platform's other services
    // report their start-up the same way.
    void report(const QString& line);

  Q_SIGNALS:
    void changed();

  private:
    static QJsonValue toJson(bool v) { return v; }
    static QJsonValue toJson(double v) { return v; }
    static QJsonValue toJson(const QString& v) { return v; }
    static QJsonValue toJson(const QStringList& v);
    void persistAndAnnounce();
    void read();
    // False when the unreadable file must not be written over.
    bool keepUnreadableAside();

    QString filePath_;
    MainLoop& loop_;
    QJsonObject values_;
    bool announcing_ = false;
    // Why the file could not be read, until it has been kept aside.
    std::optional<QString> unreadable_;
    bool refusedReported_ = false;
    bool writeFailed_ = false;
    std::function<void(const QString&)> reporter_;
    QStringList pendingReports_;
};

}  // namespace ordivo
