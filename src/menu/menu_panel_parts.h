#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QWidget>

#include "menu/menu_panel_model.h"
#include "style/glass_button.h"
#include "style/tween.h"

class QGraphicsOpacityEffect;
class QLabel;

namespace ordivo {

class KeyCaps;
class MiniGrid;

// The pieces of the menu panel that are views of their own.

// Shows or hides one card by moving it in from its top edge and fading it
// in; the room it takes grows and shrinks with it.
class Reveal final : public QWidget {
    Q_OBJECT
  public:
    explicit Reveal(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    bool shown() const { return progress_.target() > 0; }
    // 0 → 1 as the card comes in.
    double progress() const { return progress_.value(); }
    void setShown(bool shown, bool animated);
    // The running transition; tests step it by setting its current time.
    QVariantAnimation& transition() const { return progress_.animation(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

  private:
    int contentHeight(int width) const;
    void follow();

    QWidget* content_;
    QGraphicsOpacityEffect* fade_;
    Tween<double> progress_;
};

// The round status light with a glow of its own colour.
class StatusDot final : public QWidget {
    Q_OBJECT
  public:
    explicit StatusDot(QWidget* parent = nullptr);
    QColor color() const { return color_.value(); }
    QVariantAnimation& transition() const { return color_.animation(); }
    void setColor(const QColor& color, bool animated);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Tween<QColor> color_;
};

// The warning-tinted card that says what is missing to move windows.
class PermissionCard final : public QWidget {
    Q_OBJECT
  public:
    explicit PermissionCard(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// One miniature per monitor, side by side and centred in a card; a row wider
// than the card is scaled down to fit.
class MonitorsCard final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int padding = 12;
    static constexpr int spacing = 10;
    static constexpr int nameGap = 6;

    explicit MonitorsCard(QWidget* parent = nullptr);
    void setMonitors(const QList<MenuPanelModel::Monitor>& monitors);
    const QList<MenuPanelModel::Monitor>& monitors() const { return monitors_; }
    QList<MiniGrid*> miniatures() const { return grids_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Placed {
        QRectF grid;
        QRectF name;
    };
    QList<Placed> place(qreal width) const;
    qreal nameHeight() const;

    QList<MenuPanelModel::Monitor> monitors_;
    QList<MiniGrid*> grids_;
};

// The prominent button that enters the edit mode: its label on the left and
// the key caps of Ctrl+Alt+G on the right.
class ArrangeButton final : public GlassButton {
    Q_OBJECT
  public:
    explicit ArrangeButton(QWidget* parent = nullptr);
    QString label() const;
    KeyCaps* keyCaps() const { return caps_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    static QFont labelFont();
    KeyCaps* caps_;
    QImage capsPicture_;
};

// A text in the panel's ink at a size in points.
QLabel* makeLabel(const QString& text, qreal points, QFont::Weight weight, const QColor& ink,
                  QWidget* parent = nullptr);

}  // namespace ordivo
