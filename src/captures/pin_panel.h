#pragma once

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "app/panels/floating_panel.h"
#include "captures/capture_tools.h"

namespace ordivo {

// The words over a pinned picture and which of them are selected. A
// selection runs in reading order from the word where the drag began to the
// word under the pointer, both included.
class LiveText {
  public:
    void setWords(std::vector<CaptureTools::Word> words);
    const std::vector<CaptureTools::Word>& words() const { return words_; }

    // The word whose box (grown by `slack` pixels) holds the point, in
    // picture pixels; -1 when none.
    int wordAt(QPointF picture, double slack = 2) const;
    void select(int from, int to);
    void clear() { first_ = last_ = -1; }
    bool isSelected(int word) const { return first_ >= 0 && word >= first_ && word <= last_; }
    // The selected words: a space between words of one line, a line feed
    // between lines.
    QString text() const;

  private:
    std::vector<CaptureTools::Word> words_;
    int first_ = -1, last_ = -1;
};

// The content of a pinned panel: the picture with rounded corners and a
// faint border, an invisible layer of its words that a drag selects and
// Ctrl+C copies, and a close button in the top-right corner. A drag that
// starts off the words moves the panel; Esc closes it.
class PinView : public QWidget {
    Q_OBJECT
  public:
    explicit PinView(QImage picture, QWidget* parent = nullptr);
    void setWords(std::vector<CaptureTools::Word> words);
    const LiveText& liveText() const { return text_; }
    // Selects words as a drag from one to the other does.
    void select(int from, int to);
    // Puts the selected words on the clipboard; nothing without a selection.
    void copySelection() const;
    QWidget* closeButton() const { return close_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPointF toPicture(QPointF view) const;
    QRectF toView(const QRect& picture) const;

    QImage picture_;
    LiveText text_;
    QWidget* close_;
    int anchor_ = -1;
    bool moving_ = false;
    QPoint grab_;  // where the panel was grabbed, from its top-left corner
};

// A pinned capture on screen: always on top, on every desktop, out of the
// window cycle, taking the keyboard without activating the application.
class PinPanel : public FloatingPanel {
    Q_OBJECT
  public:
    PinPanel(const Rect& frame, const QString& title, const QImage& picture);
    PinView* view() const;

  Q_SIGNALS:
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
};

// The pinned panels of the current platform context, kept until they close.
class PinnedPanels final : public QObject {
    Q_OBJECT
  public:
    static PinnedPanels& shared();
    explicit PinnedPanels(QObject* parent = nullptr);
    ~PinnedPanels() override;
    // Pins the picture; the panel, or null when there is no picture or no screen.
    PinPanel* show(const QString& path);
    QList<PinPanel*> open() const;

  private:
    QList<QPointer<PinPanel>> open_;
    QList<QPointer<PinPanel>> closing_;
};

}  // namespace ordivo
