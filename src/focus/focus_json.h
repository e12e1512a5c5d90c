#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>
#include <cmath>
#include <optional>

// Typed reads of the coach's JSON records: a value of the wrong type is no
// value, so that a reader can refuse the whole record.
namespace ordivo::FocusJson {

// A whole number, also when written with a zero fraction ("30.0"); none for
// fractions, other types and numbers beyond what a double holds exactly.
inline std::optional<qint64> integer(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || std::abs(number) > 9.0e15) return std::nullopt;
    return qint64(number);
}

inline std::optional<QString> text(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

// An array of strings only.
inline std::optional<QStringList> texts(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString()) return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

// An optional key read with `read` (one of the above): absent or null leaves
// `out` as it is; a value `read` refuses fails the read.
template <typename Read, typename Out>
bool readOptional(const QJsonValue& value, Read read, Out& out) {
    if (value.isUndefined() || value.isNull()) return true;
    const auto got = read(value);
    if (!got) return false;
    out = *got;
    return true;
}

}  // namespace ordivo::FocusJson
