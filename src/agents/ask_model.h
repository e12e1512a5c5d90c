#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

#include "agents/pointed.h"

namespace ordivo {

// What the question bubble shows: the pointed element, the conversation and
// whether an answer is under way. Main thread; each change notifies once,
// and a write of the same value notifies nobody.
class AskModel final : public QObject {
    Q_OBJECT
  public:
    struct Turn {
        QUuid id;
        QString question;  // as sent, trimmed
        QString answer;    // grows while it streams
        bool failed = false;
        friend bool operator==(const Turn&, const Turn&) = default;
    };

    explicit AskModel(QObject* parent = nullptr);

    const std::optional<Pointed>& context() const { return context_; }
    void setContext(std::optional<Pointed> context);
    const QList<Turn>& turns() const { return turns_; }
    void setTurns(QList<Turn> turns);
    void addTurn(Turn turn);
    bool busy() const { return busy_; }
    void setBusy(bool busy);

    // Ends the answer: not busy; with at least one turn, `text` (when
    // present) replaces the last answer and the last turn takes `failed`.
    void finishLast(const std::optional<QString>& text, bool failed);
    // Adds to the last answer, whether busy or not.
    void appendToLast(const QString& text);

  Q_SIGNALS:
    void contextChanged();
    void turnsChanged();
    void busyChanged();

  private:
    std::optional<Pointed> context_;
    QList<Turn> turns_;
    bool busy_ = false;
};

// Collects a child's standard output and hands back the JSON objects of the
// lines it completes. A line is cut at byte 10 only, so a character split
// across two reads is whole again before it is decoded. Lines that are not
// JSON objects are dropped; bytes after the last line feed wait.
class LineSplitter final {
  public:
    QList<QJsonObject> feed(const QByteArray& bytes);

  private:
    QByteArray buffer_;
};

}  // namespace ordivo
