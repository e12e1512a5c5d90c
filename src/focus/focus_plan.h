#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace ordivo {

// One planned block of work, as the model proposes it. Its JSON form uses the
// Spanish keys the planning prompt asks for ("tarea", "terminado",
// "primer_paso", "minutos", "apps", "palabras", "dice").
struct FocusPlan {
    QString task;
    QString done;
    QString firstStep;
    int minutes = 25;
    // Names of applications that serve the task.
    QStringList apps;
    // Words that would appear in the title of a browser tab of the task.
    QStringList words;
    QString says;

    bool operator==(const FocusPlan&) const = default;

    static constexpr int kMinMinutes = 5;
    static constexpr int kMaxMinutes = 120;
    static constexpr int kDefaultMinutes = 25;

    // All seven keys, always, with "minutos" as an integer.
    QJsonObject toJson() const;
    // "tarea" must be a string; every other key is read when present and not
    // null and must then have its type, else there is no plan. The minutes
    // are clamped to 5...120; missing or null they are 25.
    static std::optional<FocusPlan> fromJson(const QJsonObject& object);

    // The plan in a model's answer: the object between its first "{" and its
    // last "}", prose around it ignored.
    static std::optional<FocusPlan> parse(const QString& answer);
    // The model's clarifying question: the "pregunta" text of that object,
    // trimmed; none when it is missing, not a string or blank.
    static std::optional<QString> question(const QString& answer);
};

namespace FocusText {
// The UTF-8 bytes from the first "{" through the last "}" of `text`; none
// when either is missing or the last "}" stands before the first "{". Two
// objects in one answer give one slice that does not parse.
std::optional<QByteArray> firstObject(const QString& text);
}  // namespace FocusText

}  // namespace ordivo
