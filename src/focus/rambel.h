#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "focus/focus_parts.h"

class QAbstractButton;

// The coach persona's look: its round face for a mood, the header every
// coach panel begins with, and its speech.
namespace ordivo {

class RambelFace : public QWidget {
    Q_OBJECT
  public:
    RambelFace(const QString& mood, double size, QWidget* parent = nullptr);

    // The folder of face images, "Rambel" in the program's resources;
    // worked out once, none when the resources are not there.
    static std::optional<QString> directory();
    // The face for a mood, "face-<mood>.png"; null when it does not load.
    static QImage image(const QString& mood);

    QString mood() const { return mood_; }
    // A new mood fades the new face in over the old one.
    void setMood(const QString& mood);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void paintFace(QPainter& p, const QRectF& box, const QString& mood, double opacity,
                   double scale) const;

    QString mood_;
    QString leaving_;
    double size_;
    double entering_ = 1;
};

// Face, "Rambel", a one-line subtitle and, when `close` is given, a close
// button.
class RambelHeader : public QWidget {
    Q_OBJECT
  public:
    RambelHeader(const QString& mood, const QString& subtitle, std::function<void()> close,
                 QWidget* parent = nullptr);
    RambelFace* face() const { return face_; }
    QAbstractButton* closeButton() const { return close_; }
    void setMood(const QString& mood);
    void setSubtitle(const QString& subtitle);
    // How many lines the subtitle may wrap to before it is cut; one at first.
    void setSubtitleLines(int lines);
    QString subtitle() const;
    // The subtitle as shown: wrapped and cut to the lines it may take.
    QString shownSubtitle() const;

  private:
    RambelFace* face_;
    FocusParts::ElidedLabel* subtitle_;
    QAbstractButton* close_ = nullptr;
};

// What the coach says: plain text, wrapped, never cut.
class RambelSays : public QLabel {
    Q_OBJECT
  public:
    explicit RambelSays(const QString& text, QWidget* parent = nullptr);
};

// Sets a label in the coach's type: the system font at `points`, in `ink`,
// on no background of its own.
void styleLabel(QLabel* label, double points, QFont::Weight weight, const QColor& ink);
// A plain-text label so styled.
QLabel* focusLabel(const QString& text, double points, QFont::Weight weight, const QColor& ink,
                   bool wraps = false);

}  // namespace ordivo
