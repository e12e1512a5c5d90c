#pragma once

#include <QWidget>

#include "focus/focus_controller.h"

class QBoxLayout;
class QLabel;
class QLineEdit;

namespace ordivo {

class RambelHeader;

// The running block in the main panel: task, countdown, detours, and carry
// on or end now. Redrawn at every tick of the controller.
class FocusStatusView : public QWidget {
    Q_OBJECT
  public:
    explicit FocusStatusView(FocusController& coach, QWidget* parent = nullptr);
    // "sin desvíos", "1 desvío", "2 desvíos".
    static QString detoursText(int detours);
    // The countdown and the detours; none while no block runs.
    QLabel* clockLabel() const { return clock_; }
    QLabel* detoursLabel() const { return detours_; }

  private:
    void sync();
    void build();

    FocusController& coach_;
    QBoxLayout* body_;
    QLabel* clock_ = nullptr;
    QLabel* detours_ = nullptr;
    bool built_ = false;
};

// The nudge: the coach's remark about the window in front, and the ways
// back to the task.
class FocusNudgeView : public QWidget {
    Q_OBJECT
  public:
    explicit FocusNudgeView(FocusController& coach, QWidget* parent = nullptr);
    // Hides the stray application, if it still runs, then goes back.
    void hideStray();
    RambelHeader* header() const { return header_; }

  private:
    void sync();
    void syncTask();

    FocusController& coach_;
    RambelHeader* header_;
    QBoxLayout* body_;
};

// The check-in after a block: how it went, and in a second step what got in
// the way.
class FocusCheckInView : public QWidget {
    Q_OBJECT
  public:
    explicit FocusCheckInView(FocusController& coach, QWidget* parent = nullptr);

    // The figures line of a block that ran `seconds`, with `blocksToday`
    // blocks recorded before it today.
    static QString figures(double seconds, int offSeconds, int detours, int blocksToday);
    static QString question(const QString& task, int detours);

    bool askingWhy() const { return askingWhy_; }
    QLineEdit* whyField() const { return why_; }
    // "No avancé": the second step.
    void askWhy();
    void saveWhy();
    // "Otro bloque igual".
    void again();

  private:
    void sync();

    FocusController& coach_;
    QBoxLayout* body_;
    bool askingWhy_ = false;
    QLineEdit* why_ = nullptr;
};

}  // namespace ordivo
