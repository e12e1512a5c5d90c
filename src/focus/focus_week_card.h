#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QWidget>
#include <optional>

#include "focus/focus_history.h"

class QLabel;

namespace ordivo::FocusParts {
class ElidedLabel;
}

namespace ordivo {

class AppState;
class FocusController;
class GlassButton;

// The last seven days against the seven before: real focus, finished
// blocks, detours per hour, the streak and what pulls the user away most.
// (Its text formats are `FocusWeekCard`'s.)
class FocusWeekCardView : public QWidget {
    Q_OBJECT
  public:
    // One figure: its value, its label and, against last week, a change
    // that is good or not.
    struct Stat {
        QString value;
        QString label;
        std::optional<QString> change;
        bool good = true;
        bool operator==(const Stat&) const = default;
    };

    FocusWeekCardView(const QList<FocusRecord>& records, const QDateTime& now,
                      QWidget* parent = nullptr);

    static QList<Stat> stats(const QList<FocusRecord>& records, const QDateTime& now,
                             const QTimeZone& zone = QTimeZone::systemTimeZone());
    // "Lo que más te saca: …"; empty when nothing did this week.
    static QString pulls(const QList<FocusRecord>& records, const QDateTime& now,
                         const QTimeZone& zone = QTimeZone::systemTimeZone());
};

// The coach's row in the menu panel: the way in and the week's summary, or
// during a block its task, the time left and a way to end it.
class FocusMenuRow : public QWidget {
    Q_OBJECT
  public:
    FocusMenuRow(AppState& state, FocusController& coach, QWidget* parent = nullptr);

    // "Esta semana: …"; empty when this week holds no block.
    static QString summary(const QList<FocusRecord>& records, const QDateTime& now,
                           const QTimeZone& zone = QTimeZone::systemTimeZone());

    GlassButton* openButton() const { return open_; }
    bool showsBlock() const;

  private:
    void sync();
    QWidget* idle();
    QWidget* running();

    AppState& state_;
    FocusController& coach_;
    QWidget* idle_;
    QWidget* running_;
    GlassButton* open_;
    QLabel* summary_;
    FocusParts::ElidedLabel* task_;
    QLabel* left_;
};

}  // namespace ordivo
