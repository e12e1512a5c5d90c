#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "agents/ask_model.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVariantAnimation;

namespace ordivo {

// Three dots in a wave: the first words of an answer are awaited.
class ThinkingDots final : public QWidget {
    Q_OBJECT
  public:
    struct Dot {
        double scale;
        double opacity;
    };
    // Dot `index` (0, 1, 2) at `seconds` since the reference date: the wave
    // runs from the first dot to the last, a cycle every 2π/5 s.
    static Dot dot(int index, double seconds);

    explicit ThinkingDots(QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QVariantAnimation* frames_;
};

// The question bubble's card: what was pointed at, three suggested questions
// or the conversation, the input line with its send-or-stop button and the
// key hints. Always dark. It only reads the model and calls its four actions.
class AskView final : public QWidget {
    Q_OBJECT
  public:
    using Send = std::function<bool(const QString&)>;
    using Action = std::function<void()>;
    using Resize = std::function<void(double)>;

    static constexpr int cardWidth = 400;
    static constexpr int conversationCap = 340;

    AskView(AskModel& model, Send send, Action stop, Action dismiss, Resize resize,
            QWidget* parent = nullptr);

    static const QStringList& suggestions();
    // Rich text of an answer: inline marks only, every space and line kept.
    static QString markdown(const QString& text);
    // The one-line description of the pointed element.
    static QString label(const std::optional<Pointed>& context);

    // What the controls do.
    void submit();         // Return in the input line
    void pressButton();    // the round button
    void pick(int index);  // a suggestion chip
    void escape();         // Esc anywhere in the bubble
    void focusInput();
    // Skips the appearance animation.
    void appearNow();

    QLineEdit* input() const { return input_; }
    QWidget* card() const { return card_; }
    QScrollArea* conversation() const { return scroll_; }
    QWidget* suggestionRow() const { return chips_; }
    // The answer labels and dots of the conversation, oldest first.
    QList<QLabel*> answerLabels() const;
    bool thinking() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    class Card;
    class TurnBlock;
    class RoundButton;
    QWidget* header();
    QWidget* suggestionChips();
    QWidget* composer();
    QWidget* footer();
    void syncContext();
    void syncTurns();
    void syncBusy();
    void fitConversation();
    void placeCard();

    AskModel& model_;
    Send send_;
    Action stop_;
    Action dismiss_;
    Resize resize_;

    QWidget* card_ = nullptr;
    QWidget* icon_ = nullptr;
    QLabel* app_ = nullptr;
    QLabel* label_ = nullptr;
    QWidget* chips_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* turnsColumn_ = nullptr;
    QList<TurnBlock*> blocks_;
    QLineEdit* input_ = nullptr;
    RoundButton* button_ = nullptr;
    QLabel* escHint_ = nullptr;
    QBoxLayout* cardLayout_ = nullptr;
    QVariantAnimation* appearing_ = nullptr;
    bool stickToBottom_ = false;
    double reported_ = -1;
};

}  // namespace ordivo
