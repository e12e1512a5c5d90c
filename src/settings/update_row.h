#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <optional>

#include "menu/updater.h"

class QLabel;

namespace ordivo {

class GlassButton;

// What the system card's update line shows for the updater's state: the
// running version, what the last check found, and the one button.
struct UpdateRowModel {
    QString title;   // "Versión <running>"
    QString status;  // the line under it
    // "Buscar" while nothing newer is known, else the prominent "Actualizar".
    QString buttonText;
    bool prominent = false;
    bool buttonEnabled = true;
    // The status tells why the last install failed; drawn as a warning.
    bool failed = false;

    // First rule that applies: a failed install of the newer release (with
    // the updater's reason), a newer release, a check under way, the time of
    // the last check, the periodic check.
    static QString statusText(const std::optional<Updater::Release>& available,
                              const Updater::Phase& phase,
                              const std::optional<QDateTime>& lastCheck);
    static UpdateRowModel of(const std::optional<Updater::Release>& available,
                             const Updater::Phase& phase, const std::optional<QDateTime>& lastCheck,
                             const QString& running);
    static UpdateRowModel of(const Updater& updater);

    // What the button does: a check, or an install when a release is known.
    // "Actualizar" is also off while a check runs, so the install's own first
    // check cannot be doubled from here; the updater ignores a second install
    // request anyway.
    static void press(Updater& updater);
};

// The line itself; follows the updater while it is shown.
class UpdateRow : public QWidget {
    Q_OBJECT
  public:
    explicit UpdateRow(Updater& updater, QWidget* parent = nullptr);

    GlassButton* button() const { return button_; }
    QString status() const;

  private:
    void sync();

    Updater& updater_;
    QLabel* title_;
    QLabel* status_;
    GlassButton* button_;
};

}  // namespace ordivo
