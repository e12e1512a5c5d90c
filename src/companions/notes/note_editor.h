#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "companions/notes/note_session.h"

class QPlainTextEdit;

namespace ordivo {

class HeaderButton;
class SymbolText;

// One open note: a back link to the list and a Trash button above a plain
// text editor on a well. While the text is empty the editor says that the
// first line is the title; a note that cannot be read says so instead and
// takes no typing. Between the two buttons a warning says when the text
// could not be saved, or that it went to a conflict copy.
//
// The editor takes the note's kept session from the store when there is one
// (text that could not be written when an editor left it), and leaves its
// own there when it goes with such text.
class NoteEditor : public QWidget {
    Q_OBJECT
  public:
    static QString placeholder();
    static QString unreadableNotice();
    static QString unsavedText();
    static QString conflictText() { return QStringLiteral("Copia en conflicto"); }

    NoteEditor(NotesStore& store, const Note& note, std::function<void()> back,
               QWidget* parent = nullptr);
    ~NoteEditor() override;

    NoteSession& session() const { return *session_; }
    QPlainTextEdit* textEdit() const { return edit_; }
    SymbolText* backLink() const { return backLink_; }
    HeaderButton* trashButton() const { return trash_; }
    // The warning between the buttons; hidden while there is none.
    SymbolText* status() const { return status_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void showSession();

    QPointer<NotesStore> store_;
    std::unique_ptr<NoteSession> session_;
    std::function<void()> back_;
    SymbolText* backLink_;
    SymbolText* status_;
    HeaderButton* trash_;
    QPlainTextEdit* edit_;
};

}  // namespace ordivo
