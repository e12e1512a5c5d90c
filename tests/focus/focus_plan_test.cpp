/*
 * Checks how a focus plan, or a question asked in its place, is read out of a free-text answer,
 * and how a plan is written back as JSON. The object is taken from the prose between the first
 * opening and the last closing brace. Absent or null optional keys fall back to defaults and
 * minutes are brought into range, but a value of the wrong type makes the whole answer yield no
 * plan.
 */
#include "focus/focus_plan.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace ordivo;

namespace {

// The value goes into the JSON as it stands, so a string has to bring its own quotes. An empty
// result means the whole plan was refused, not just its minutes.
std::optional<int> minutesOf(const char* value) {
    const std::optional<FocusPlan> plan =
        FocusPlan::parse(QStringLiteral(R"({"tarea":"x","minutos":%1})").arg(QLatin1String(value)));
    return plan ? std::optional<int>(plan->minutes) : std::nullopt;
}

}  // namespace

TEST(FocusPlan, ReadsThePlanOutOfProseWithDefaults) {
    const std::optional<FocusPlan> plan = FocusPlan::parse(QStringLiteral(
        "Aquí tienes el plan:\n```json\n{\"tarea\": \"Escribir el informe\"}\n```\n¡Suerte!"));
    ASSERT_TRUE(plan);
    // Only the task is set, so the comparison holds the parsed plan to the defaults of a fresh
    // FocusPlan in every other field it compares.
    FocusPlan expected;
    expected.task = QStringLiteral("Escribir el informe");
    EXPECT_EQ(*plan, expected);
    EXPECT_EQ(plan->minutes, 25);
    EXPECT_TRUE(plan->apps.isEmpty() && plan->words.isEmpty() && plan->done.isEmpty());
}

TEST(FocusPlan, MinutesAreClampedAndDefaulted) {
    // Whole numbers are clamped to 5 to 120, so 200 gives 120 and -7 gives 5, and null gives the
    // default of 25. "30.0" counts as whole, but 30.5 is refused, not rounded.
    const struct {
        const char* json;
        std::optional<int> minutes;
    } cases[] = {
        {"3", 5},
        {"200", 120},
        {"5", 5},
        {"120", 120},
        {"null", 25},
        {"30.0", 30},
        {"-7", 5},
        {"30.5", std::nullopt},
        {"\"30\"", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(minutesOf(c.json), c.minutes) << c.json;
}

TEST(FocusPlan, AKeyOfTheWrongTypeSpoilsThePlan) {
    // The answer with two objects fails because the text from its first to its last brace is not
    // one JSON value. The list at the end has no braces at all.
    for (const char* answer : {
             R"({"dice":"hola"})",
             R"({"tarea":5})",
             R"({"tarea":null})",
             R"({"tarea":"x","apps":"Code"})",
             R"({"tarea":"x","apps":["Code",3]})",
             R"({"tarea":"x","palabras":{}})",
             R"({"tarea":"x","terminado":false})",
             R"({"tarea":"x"} y luego {"tarea":"y"})",
             R"(["tarea"])",
         }) {
        EXPECT_FALSE(FocusPlan::parse(QString::fromUtf8(answer))) << answer;
    }
    // Null optional keys and unknown keys are passed over.
    const std::optional<FocusPlan> plan = FocusPlan::parse(
        QStringLiteral(R"({"tarea":"x","apps":null,"dice":null,"otra":[1],"palabras":["a"]})"));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->words, QStringList{QStringLiteral("a")});
}

TEST(FocusPlan, TheSliceRunsFromTheFirstOpeningToTheLastClosingBrace) {
    // In "} antes {" both braces exist, but the last closing one comes before the first opening
    // one, so there is no slice. The slice is not checked as JSON: "{x} y {z}" is returned whole.
    const struct {
        const char* text;
        std::optional<QByteArray> slice;
    } cases[] = {
        {"a {\"b\": {\"c\": 1}} d", QByteArray(R"({"b": {"c": 1}})")},
        {"} antes {", std::nullopt},
        {"{ sin cierre", std::nullopt},
        {"sin llaves", std::nullopt},
        {"{}", QByteArray("{}")},
        {"{x} y {z}", QByteArray("{x} y {z}")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FocusText::firstObject(QString::fromUtf8(c.text)), c.slice) << c.text;
    }
    // The slice is UTF-8.
    EXPECT_EQ(FocusText::firstObject(QStringLiteral("«{\"ñ\"}»")), QByteArray("{\"ñ\"}"));
}

// Blanks and line feeds around the question are removed first, so one made only of blanks counts
// as none. The last answer never closes its brace and has no object to read.
TEST(FocusPlan, QuestionIsATrimmedNonEmptyString) {
    const struct {
        const char* answer;
        std::optional<QString> question;
    } cases[] = {
        {"Antes: {\"pregunta\": \"  ¿Para cuándo?\\n \"}", QStringLiteral("¿Para cuándo?")},
        {R"({"pregunta": "   "})", std::nullopt},
        {R"({"pregunta": 4})", std::nullopt},
        {R"({"tarea": "x"})", std::nullopt},
        {R"(["pregunta"])", std::nullopt},
        {R"({"pregunta": "a")", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FocusPlan::question(QString::fromUtf8(c.answer)), c.question) << c.answer;
    }
}

TEST(FocusPlan, WritesAllSevenKeysAndReadsBackEqual) {
    FocusPlan plan;
    plan.task = QStringLiteral("Revisar «Q3»");
    plan.minutes = 45;
    plan.apps = {QStringLiteral("Code")};
    const QJsonObject json = plan.toJson();
    // QJsonObject keeps its keys sorted, hence the alphabetical order. Keys for fields this plan
    // leaves at their defaults are written too.
    EXPECT_EQ(json.keys().join(QLatin1Char(' ')),
              QStringLiteral("apps dice minutos palabras primer_paso tarea terminado"));
    EXPECT_TRUE(json.value(QStringLiteral("minutos")).isDouble());
    EXPECT_TRUE(json.value(QStringLiteral("palabras")).isArray());
    const QString text = QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
    EXPECT_EQ(FocusPlan::parse(text), plan);
}
