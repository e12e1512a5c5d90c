#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class QLayout;
class QVBoxLayout;

namespace ordivo {

class SectionLabel;

// The titled, rounded container of every settings card: the caption, then
// the card's rows 14 pt apart, 18 pt inside the card's raised background.
// A tint colours the background's glow and border; the card never changes
// its look on hover.
class Card : public QWidget {
    Q_OBJECT
  public:
    static constexpr int rowSpacing = 14;
    static constexpr int padding = 18;
    static constexpr qreal radius = 18;

    Card(const QString& title, std::optional<QColor> tint, QWidget* parent = nullptr);

    QString title() const;
    std::optional<QColor> tint() const { return tint_; }
    void setTint(std::optional<QColor> tint);

    // Rows go straight into the card's column, in order.
    void addRow(QWidget* row);
    void addRow(QLayout* row);
    QVBoxLayout* rows() const { return column_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    SectionLabel* label_;
    QVBoxLayout* column_;
    std::optional<QColor> tint_;
};

}  // namespace ordivo
