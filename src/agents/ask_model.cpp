/*
 * Keeps the conversation behind setters that signal after storing, so a slot reads the new value,
 * and cuts raw process output into JSON objects.
 */
#include "agents/ask_model.h"

#include <QJsonDocument>

namespace ordivo {

AskModel::AskModel(QObject* parent) : QObject(parent) {}

void AskModel::setContext(std::optional<Pointed> context) {
    // A record has no equality of its own (its icon is a picture): every
    // new context is news.
    if (!context && !context_) return;
    context_ = std::move(context);
    Q_EMIT contextChanged();
}

void AskModel::setTurns(QList<Turn> turns) {
    if (turns == turns_) return;
    turns_ = std::move(turns);
    Q_EMIT turnsChanged();
}

void AskModel::addTurn(Turn turn) {
    turns_.append(std::move(turn));
    Q_EMIT turnsChanged();
}

void AskModel::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    Q_EMIT busyChanged();
}

void AskModel::finishLast(const std::optional<QString>& text, bool failed) {
    // Comes before the test for turns, so busy ends in an empty conversation too. Its listeners
    // run while the last answer still has its old text.
    setBusy(false);
    if (turns_.isEmpty()) return;
    Turn& last = turns_.last();
    const Turn before = last;
    if (text) last.answer = *text;
    last.failed = failed;
    if (last != before) Q_EMIT turnsChanged();
}

void AskModel::appendToLast(const QString& text) {
    if (turns_.isEmpty() || text.isEmpty()) return;
    turns_.last().answer += text;
    Q_EMIT turnsChanged();
}

QList<QJsonObject> LineSplitter::feed(const QByteArray& bytes) {
    buffer_.append(bytes);
    QList<QJsonObject> objects;
    qsizetype start = 0;
    // If the buffer holds {"a":1}, a line feed and {"b", the first pass parses bytes 0 to 6 and
    // moves start to 8; the loop ends and {"b" stays for the next call.
    for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n', start)) {
        const QJsonDocument line = QJsonDocument::fromJson(buffer_.mid(start, end - start));
        if (line.isObject()) objects.append(line.object());
        start = end + 1;
    }
    buffer_.remove(0, start);
    return objects;
}

}  // namespace ordivo
