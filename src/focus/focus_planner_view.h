#pragma once

#include <QString>
#include <QWidget>

#include "focus/focus_controller.h"

class QBoxLayout;
class QLabel;
class QLineEdit;

namespace ordivo {

class RambelHeader;

// Inline Markdown for the planner's messages: emphasis, strong emphasis,
// strikethrough, code and links become rich text; everything else,
// line breaks and block marks included, stays as written.
namespace FocusMarkdown {
// Rich text (HTML) for a label; a mark without its closing partner is kept
// as plain text.
QString render(const QString& text);
}  // namespace FocusMarkdown

// The coach's planner: what to work on, the coach's question or plan, the
// plan's length and the start. It holds only the text being typed; the rest
// it reads from the controller and redraws when that changes.
class FocusPlannerView : public QWidget {
    Q_OBJECT
  public:
    explicit FocusPlannerView(FocusController& coach, QWidget* parent = nullptr);

    static QString mood(const FocusController::Planning& planning);
    static QString placeholder(const FocusController::Planning& planning);
    // The minutes after a step of -5 or +5 from what is shown, kept in 5...120.
    static int stepped(int minutes, int delta);

    QLineEdit* field() const { return field_; }
    // What Return in the field does.
    void submit();
    // The step buttons.
    void step(int delta);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void sync();
    // Enables the field for the state and keeps the keyboard in the view.
    void syncField(const FocusController::Planning& planning);
    QWidget* planCard(const FocusPlan& plan);
    QWidget* footer();

    FocusController& coach_;
    RambelHeader* header_;
    QBoxLayout* body_;
    QWidget* fieldWell_;
    QLineEdit* field_;
    QLabel* hint_ = nullptr;
    // The last text sent to the coach: it comes back to the field when no
    // plan came of it, so that nothing typed is lost.
    QString sent_;
    // The field had the keyboard when it was disabled for a request.
    bool refocus_ = false;
};

}  // namespace ordivo
