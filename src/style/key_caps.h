#pragma once

#include <QStringList>
#include <QWidget>

namespace ordivo {

// A keyboard shortcut drawn as a row of small key caps, one per key text, in
// the order given (e.g. "⌃", "⌥", "G"). Modifier symbols are drawn as the
// words a Linux keyboard prints on those keys ("Ctrl", "Alt", "Shift",
// "Super"); the label reads the same words. No actions.
class KeyCaps : public QWidget {
    Q_OBJECT
  public:
    static constexpr qreal points = 11;
    static constexpr qreal spacing = 3;
    static constexpr qreal minSide = 20;
    static constexpr qreal radius = 6;
    // Room on each side of a key text inside its cap.
    static constexpr qreal padding = 4;

    explicit KeyCaps(const QStringList& keys = {}, QWidget* parent = nullptr);

    QStringList keys() const { return keys_; }
    void setKeys(const QStringList& keys);

    // "Atajo " and the keys' words joined by single spaces.
    static QString accessibilityLabel(const QStringList& keys);
    // Each cap's rectangle in a row starting at the origin, sized to the
    // words drawn.
    static QList<QRectF> capRects(const QStringList& keys);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QStringList keys_;
};

}  // namespace ordivo
