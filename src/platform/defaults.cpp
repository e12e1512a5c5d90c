#include "platform/defaults.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include "platform/json.h"

namespace ordivo {

Defaults::Defaults(QString filePath, MainLoop& loop) : filePath_(std::move(filePath)), loop_(loop) {
    QFile file(filePath_);
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        if (doc.isObject()) values_ = doc.object();
    }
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
    if (it != values_.constEnd() && it.value() == value) return;
    values_.insert(key, value);
    persistAndAnnounce();
}

void Defaults::remove(const QString& key) {
    if (!values_.contains(key)) return;
    values_.remove(key);
    persistAndAnnounce();
}

void Defaults::persistAndAnnounce() {
    // Not-finite numbers cannot be written as JSON; they live in memory only.
    if (const auto bytes = Json::prettySorted(values_))
        Json::writeFileAtomically(filePath_, *bytes);
    if (announcing_) return;
    announcing_ = true;
    loop_.post([self = QPointer<Defaults>(this)]() {
        if (!self) return;
        self->announcing_ = false;
        Q_EMIT self->changed();
    });
}

}  // namespace ordivo
