#pragma once

#include <QWidget>

class QLineEdit;

namespace ordivo {

class HeaderButton;

// The shelf's search box: a magnifying glass, a borderless field with the
// prompt as its placeholder, and a clear button while there is a query, on
// the recessed well.
class SearchField final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int height = 34;
    static constexpr qreal radius = 10;

    explicit SearchField(const QString& prompt, QWidget* parent = nullptr);

    QString query() const;
    void setQuery(const QString& query);
    QLineEdit* field() const { return field_; }
    HeaderButton* clearButton() const { return clear_; }

  Q_SIGNALS:
    void queryChanged(const QString& query);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLineEdit* field_;
    HeaderButton* clear_;
};

}  // namespace ordivo
