#pragma once

#include <QString>
#include <QWidget>

namespace ordivo {

// The caption over a group of controls: upper case, small, spaced out, faint.
class SectionLabel : public QWidget {
    Q_OBJECT
  public:
    static constexpr qreal points = 11;
    static constexpr qreal tracking = 1.4;

    explicit SectionLabel(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    // What is drawn: the text in upper case.
    static QString displayText(const QString& text) { return text.toUpper(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QFont labelFont() const;
    QString text_;
};

}  // namespace ordivo
