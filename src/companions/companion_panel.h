#pragma once

#include <QString>
#include <QUuid>
#include <QWidget>

#include "app/model/workspace_model.h"

namespace ordivo {

class AppState;
class HeaderButton;

// The content of a companion's panel: a header with the kind's symbol, its
// title and a close button, above the companion's own view, on tinted glass.
class CompanionPanel : public QWidget {
    Q_OBJECT
  public:
    static constexpr int margin = 12;
    static constexpr int spacing = 10;
    static constexpr qreal cornerRadius = 18;

    // `parentSlot`: the slot the companion is docked beside, or the slot
    // itself when the companion fills it; closing acts on it.
    CompanionPanel(AppState& state, Companion kind, const QUuid& parentSlot,
                   QWidget* parent = nullptr);

    Companion kind() const { return kind_; }
    const QUuid& parentSlot() const { return parentSlot_; }
    QWidget* header() const { return header_; }
    QWidget* body() const { return body_; }
    HeaderButton* closeButton() const { return close_; }

    // The symbol the header shows for a kind.
    static QString symbol(Companion kind);
    // The quiet line of the captures body until the shelf fills it.
    static QString dryingPlaceholder();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QWidget* makeBody(AppState& state);

    Companion kind_;
    QUuid parentSlot_;
    QWidget* header_;
    HeaderButton* close_;
    QWidget* body_;
};

}  // namespace ordivo
