#pragma once

#include <QWidget>

#include "menu/update_card_model.h"

class QVariantAnimation;

namespace ordivo {

class Updater;
class UpdateButton;

// The menu panel's card that announces a newer release and installs it; it
// follows the updater's release and phase.
class UpdateCard : public QWidget {
    Q_OBJECT
  public:
    explicit UpdateCard(Updater& updater, QWidget* parent = nullptr);

    const UpdateCardModel& model() const { return model_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The rows' boxes for a card of this width, top to bottom.
    struct Rows {
        QRectF title, notes, failure, button;
        qreal height = 0;
    };
    Rows rows(qreal width) const;
    void refresh();

    Updater& updater_;
    UpdateCardModel model_;
    UpdateButton* button_;
};

}  // namespace ordivo
