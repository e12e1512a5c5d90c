#pragma once

#include <QMenu>
#include <QSize>

namespace ordivo {

// A pop-up menu in the application's dark glass: rounded glass slab, items
// in the system font with their icon, the hovered item on the accent
// gradient, section titles as small captions. Icons keep their own aspect
// within `iconSize`, so a menu can show wide pictures (miniature layouts)
// beside its items.
class GlassMenu : public QMenu {
    Q_OBJECT
  public:
    static constexpr qreal radius = 12;
    static constexpr qreal itemRadius = 7;
    static constexpr int padding = 6;  // between the slab's edge and the items

    explicit GlassMenu(QWidget* parent = nullptr);

    QSize iconSize() const { return iconSize_; }
    void setIconSize(QSize size);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QSize iconSize_{18, 18};
};

}  // namespace ordivo
