#pragma once

#include <QWidget>

namespace ordivo {

class Updater;

// The menu panel's card that announces a newer release and installs it; it
// follows the updater's release and phase.
class UpdateCard : public QWidget {
    Q_OBJECT
  public:
    explicit UpdateCard(Updater& updater, QWidget* parent = nullptr);

  private:
    Updater& updater_;
};

}  // namespace ordivo
