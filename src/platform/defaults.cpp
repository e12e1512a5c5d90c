/*
 * Keeps settings as one JSON object in memory, loaded at construction and written back whole after
 * a change. The typed readers look a key up and tell a missing value from one of the wrong type.
 * set() and remove() both end in persistAndAnnounce(), which writes the file and posts changed()
 * to the main loop. A file that could not be read is set aside before anything is written in its
 * place.
 */
#include "platform/defaults.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>
#include <utility>

#include "platform/json.h"

namespace ordivo {

Defaults::Defaults(QString filePath, MainLoop& loop) : filePath_(std::move(filePath)), loop_(loop) {
    read();
}

// A missing file is no error: the settings just start empty. Any other failure also starts empty
// but leaves its reason in unreadable_, which later guards the file against being overwritten.
void Defaults::read() {
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.exists())
            unreadable_ = QStringLiteral("no se puede abrir: %1").arg(file.errorString());
        return;
    }
    QString reason;
    const std::optional<QJsonValue> json = Json::parse(file.readAll(), &reason);
    if (json && json->isObject()) {
        values_ = json->toObject();
        return;
    }
    unreadable_ = json ? QStringLiteral("no es un objeto JSON") : reason;
}

void Defaults::setReporter(std::function<void(const QString&)> report) {
    reporter_ = std::move(report);
    if (!reporter_) return;
    // The list is emptied before the replay, so each held line is delivered once.
    const QStringList pending = std::exchange(pendingReports_, {});
    for (const QString& line : pending) reporter_(line);
}

void Defaults::report(const QString& line) {
    if (reporter_)
        reporter_(line);
    else
        pendingReports_.append(line);
}

// True means the file may be written. Setting it aside waits until the first write, so a session
// that changes nothing leaves the unreadable file where it is.
bool Defaults::keepUnreadableAside() {
    if (!unreadable_) return true;
    const QString name = QFileInfo(filePath_).fileName();
    if (!QFileInfo::exists(filePath_)) {
        unreadable_.reset();  // gone meanwhile: nothing left to keep
        return true;
    }
    const std::optional<QString> aside =
        Json::keepAside(filePath_, QStringLiteral("defaults-ilegible-%1.json"));
    if (!aside) {
        // Each later change tries again, but the refusal is reported once.
        if (!std::exchange(refusedReported_, true))
            report(QStringLiteral("ajustes: no se guarda; %1 no se pudo leer (%2) ni apartar")
                       .arg(name, *unreadable_));
        return false;
    }
    report(QStringLiteral("ajustes: %1 no se pudo leer (%2); guardado aparte como %3")
               .arg(name, *unreadable_, *aside));
    unreadable_.reset();
    return true;
}

std::optional<QJsonValue> Defaults::value(const QString& key) const {
    const auto it = values_.constFind(key);
    if (it == values_.constEnd()) return std::nullopt;
    return it.value();
}

DefaultsRead<bool> Defaults::readBool(const QString& key) const {
    const auto v = value(key);
    if (!v) return {};
    if (!v->isBool()) return {ReadState::WrongType, false};
    return {ReadState::Value, v->toBool()};
}

DefaultsRead<double> Defaults::readDouble(const QString& key) const {
    const auto v = value(key);
    if (!v) return {};
    // JSON has a single number type, so a stored 3 passes and reads as 3.0.
    if (!v->isDouble()) return {ReadState::WrongType, 0};
    return {ReadState::Value, v->toDouble()};
}

DefaultsRead<QString> Defaults::readString(const QString& key) const {
    const auto v = value(key);
    if (!v) return {};
    if (!v->isString()) return {ReadState::WrongType, {}};
    return {ReadState::Value, v->toString()};
}

DefaultsRead<QStringList> Defaults::readStringList(const QString& key) const {
    const auto v = value(key);
    if (!v) return {};
    if (!v->isArray()) return {ReadState::WrongType, {}};
    QStringList list;
    const QJsonArray array = v->toArray();
    for (const QJsonValue& item : array) {
        // One foreign item rejects the whole list: ["a", 1] gives WrongType, not ["a"].
        if (!item.isString()) return {ReadState::WrongType, {}};
        list.append(item.toString());
    }
    return {ReadState::Value, list};
}

DefaultsRead<QJsonObject> Defaults::readObject(const QString& key) const {
    const auto v = value(key);
    if (!v) return {};
    if (!v->isObject()) return {ReadState::WrongType, {}};
    return {ReadState::Value, v->toObject()};
}

QJsonValue Defaults::toJson(const QStringList& v) {
    return QJsonArray::fromStringList(v);
}

void Defaults::set(const QString& key, const QJsonValue& value) {
    if (value.isUndefined()) {
        remove(key);
        return;
    }
    const auto it = values_.constFind(key);
    // An equal value neither writes nor signals, so a slot of changed() may store the same value
    // again without causing a loop.
    if (it != values_.constEnd() && it.value() == value) return;
    values_.insert(key, value);
    persistAndAnnounce();
}

void Defaults::remove(const QString& key) {
    if (!values_.contains(key)) return;
    values_.remove(key);
    persistAndAnnounce();
}

// The object is serialised whole, so while it holds such a number no change reaches the file,
// though changed() is still posted.
void Defaults::persistAndAnnounce() {
    // Not-finite numbers cannot be written as JSON; they live in memory only.
    if (const auto bytes = Json::prettySorted(values_); bytes && keepUnreadableAside()) {
        const bool failed = !Json::writeFileAtomically(filePath_, *bytes);
        // Only the first failure of a run is reported; a successful write rearms the message.
        if (failed && !writeFailed_)
            report(QStringLiteral("ajustes: no se pudo escribir %1; los cambios siguen en memoria")
                       .arg(QFileInfo(filePath_).fileName()));
        writeFailed_ = failed;
    }
    // Three changes before the loop runs make three write attempts but one signal.
    if (announcing_) return;
    announcing_ = true;
    // The task may run after this object is destroyed, hence the QPointer.
    loop_.post([self = QPointer<Defaults>(this)]() {
        if (!self) return;
        // Cleared before emitting, so a change made by a slot posts a signal of its own.
        self->announcing_ = false;
        Q_EMIT self->changed();
    });
}

}  // namespace ordivo
