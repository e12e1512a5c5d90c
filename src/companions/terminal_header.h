#pragma once

#include <QString>
#include <QUuid>
#include <QWidget>
#include <functional>

namespace ordivo {

class HeaderButton;

// What the buttons of a terminal header do to the slot's tmux session.
struct TerminalHeaderActions {
    QString session;
    // The slot a companion belongs to, else the terminal slot itself: the
    // id the session is named after and the one the companion closes by.
    QUuid key;
    // Closes the companion of `key`; does nothing once the bars are gone.
    std::function<void(const QUuid&)> closeCompanion;

    // Splits the session's active pane: side by side (right) or top and
    // bottom, the new pane starting in the active pane's folder.
    void split(bool right) const;
    // Ends the active pane, or closes the companion when it is the last one.
    void close() const;
};

// The bar over a terminal companion: close, the active pane's folder, and
// the two split buttons, on tinted glass.
class TerminalHeader : public QWidget {
    Q_OBJECT
  public:
    TerminalHeader(const QString& folder, TerminalHeaderActions actions, QWidget* parent = nullptr);
    void setContent(const QString& folder, TerminalHeaderActions actions);

    const TerminalHeaderActions& actions() const { return actions_; }
    // The folder as shown: "~" when the poll has none.
    QString shownFolder() const;
    HeaderButton* closeButton() const { return close_; }
    HeaderButton* splitRightButton() const { return splitRight_; }
    HeaderButton* splitDownButton() const { return splitDown_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString folder_;
    TerminalHeaderActions actions_;
    QWidget* folderLabel_;
    HeaderButton* close_;
    HeaderButton* splitRight_;
    HeaderButton* splitDown_;
};

}  // namespace ordivo
