#pragma once

#include <QWidget>
#include <functional>

namespace ordivo {

// The coach's glass card: its content with a 16 pt margin, at a fixed width
// and at the content's natural height, which it reports whenever it changes
// so that the hosting panel can follow.
class FocusCard : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kMargin = 16;
    static constexpr double kRadius = 22;

    // Takes over `content`.
    FocusCard(double width, std::function<void(double)> resize, QWidget* content,
              QWidget* parent = nullptr);
    QWidget* content() const { return content_; }
    // The height the content asks for at this width, margins included.
    int naturalHeight() const;

  protected:
    bool event(QEvent* event) override;

  private:
    void fit();

    std::function<void(double)> resize_;
    QWidget* content_;
    int reported_ = -1;
};

// Fills a panel and hangs a card from its top, 40 pt in from each side and
// 28 pt down; the rest stays transparent. The card fades in when it first
// comes on screen. With `escape`, the Escape key anywhere in it runs that
// action.
class FocusCardHost : public QWidget {
    Q_OBJECT
  public:
    FocusCardHost(FocusCard* card, std::function<void()> escape, QWidget* parent = nullptr);
    FocusCard* card() const { return card_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    FocusCard* card_;
    bool shown_ = false;
    std::function<void()> escape_;
};

}  // namespace ordivo
