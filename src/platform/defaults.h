#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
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

  Q_SIGNALS:
    void changed();

  private:
    static QJsonValue toJson(bool v) { return v; }
    static QJsonValue toJson(double v) { return v; }
    static QJsonValue toJson(const QString& v) { return v; }
    static QJsonValue toJson(const QStringList& v);
    void persistAndAnnounce();

    QString filePath_;
    MainLoop& loop_;
    QJsonObject values_;
    bool announcing_ = false;
};

}  // namespace ordivo
