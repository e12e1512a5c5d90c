/*
 * Turns a planned block into JSON and back, and finds one in a model's free-form answer. parse()
 * and question() both cut the answer with firstObject() and let QJsonDocument check the slice;
 * parse() then hands the object to fromJson(), which gives up at the first value of a wrong type.
 * Reading and writing share the key constants, so a key has to change in one place only.
 */
#include "focus/focus_plan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "focus/focus_json.h"

namespace ordivo {

namespace {

const QString kTask = QStringLiteral("tarea");
const QString kDone = QStringLiteral("terminado");
const QString kFirstStep = QStringLiteral("primer_paso");
const QString kMinutes = QStringLiteral("minutos");
const QString kApps = QStringLiteral("apps");
const QString kWords = QStringLiteral("palabras");
const QString kSays = QStringLiteral("dice");

// Read as 64 bits and clamped before narrowing, so that a huge number cannot wrap around:
// 100000000000 becomes 120, and 3 becomes 5.
bool readMinutes(const QJsonObject& object, int& out) {
    qint64 minutes = FocusPlan::kDefaultMinutes;
    if (!FocusJson::readOptional(object.value(kMinutes), FocusJson::integer, minutes)) return false;
    out = int(std::clamp<qint64>(minutes, FocusPlan::kMinMinutes, FocusPlan::kMaxMinutes));
    return true;
}

QJsonArray array(const QStringList& texts) {
    return QJsonArray::fromStringList(texts);
}

}  // namespace

QJsonObject FocusPlan::toJson() const {
    return {{kTask, task},       {kDone, done},        {kFirstStep, firstStep},
            {kMinutes, minutes}, {kApps, array(apps)}, {kWords, array(words)},
            {kSays, says}};
}

std::optional<FocusPlan> FocusPlan::fromJson(const QJsonObject& object) {
    const QJsonValue task = object.value(kTask);
    if (!task.isString()) return std::nullopt;
    FocusPlan plan;
    plan.task = task.toString();
    using FocusJson::readOptional;
    // The chain stops at the first failed read, and the half-filled plan is then dropped whole. An
    // empty "tarea" still passes, as only its type is checked.
    const bool read = readOptional(object.value(kDone), FocusJson::text, plan.done) &&
                      readOptional(object.value(kFirstStep), FocusJson::text, plan.firstStep) &&
                      readMinutes(object, plan.minutes) &&
                      readOptional(object.value(kApps), FocusJson::texts, plan.apps) &&
                      readOptional(object.value(kWords), FocusJson::texts, plan.words) &&
                      readOptional(object.value(kSays), FocusJson::text, plan.says);
    if (!read) return std::nullopt;
    return plan;
}

std::optional<FocusPlan> FocusPlan::parse(const QString& answer) {
    const std::optional<QByteArray> slice = FocusText::firstObject(answer);
    if (!slice) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*slice);
    if (!document.isObject()) return std::nullopt;
    return fromJson(document.object());
}

// Does not look at "tarea": an object holding both keys yields a plan and a question, so the
// caller's order of asking decides. With "pregunta" alone, parse() gives none.
std::optional<QString> FocusPlan::question(const QString& answer) {
    const std::optional<QByteArray> slice = FocusText::firstObject(answer);
    if (!slice) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*slice);
    if (!document.isObject()) return std::nullopt;
    const QJsonValue value = document.object().value(QStringLiteral("pregunta"));
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<QByteArray> FocusText::firstObject(const QString& text) {
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('}'));
    if (open < 0 || close < 0 || close < open) return std::nullopt;
    // Both braces are included: in "a {b} c" they stand at 2 and 4, so 3 characters are taken.
    // Positions count UTF-16 units, hence the conversion after the cut.
    return text.mid(open, close - open + 1).toUtf8();
}

}  // namespace ordivo
