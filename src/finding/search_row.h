#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;

namespace ordivo {

// The search row of the finders: a symbol in the accent's glow and a plain
// text field on a well, with room for a trailing widget. The field keeps the
// finder's keys for itself: the arrows, Return and Escape become signals.
// The hint is never cut: see `fitFont`.
class SearchRow : public QWidget {
    Q_OBJECT
  public:
    struct Metrics {
        qreal height;
        qreal radius;  // of the well
        int padding;   // left and right
        int spacing;   // between the parts
        QString symbol;
        qreal symbolPoints;
        qreal textPoints;
    };

    SearchRow(const Metrics& metrics, const QString& placeholder, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    // Added after the field, at the right end of the row.
    void addTrailing(QWidget* widget);

  Q_SIGNALS:
    void textChanged(const QString& text);
    void downPressed();
    void upPressed();
    void returnPressed();
    void escapePressed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // While the field is empty its font shrinks, down to a floor, until the
    // whole hint fits beside the row's other parts; typed text is always
    // at the row's size.
    void fitFont();

    Metrics metrics_;
    QLineEdit* field_;
};

}  // namespace ordivo
