#pragma once

#include <QString>
#include <QWidget>

namespace ordivo {

// A symbol in the current accent palette's glow colour, in a square box of
// the symbol's own side: the mark that leads a search row or a panel header.
class GlowSymbol : public QWidget {
    Q_OBJECT
  public:
    GlowSymbol(QString name, qreal points, QWidget* parent = nullptr);

    const QString& name() const { return name_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString name_;
    qreal points_;
};

}  // namespace ordivo
