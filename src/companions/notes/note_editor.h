#pragma once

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
// takes no typing.
class NoteEditor : public QWidget {
    Q_OBJECT
  public:
    static QString placeholder();
    static QString unreadableNotice();

    NoteEditor(NotesStore& store, const Note& note, std::function<void()> back,
               QWidget* parent = nullptr);
    ~NoteEditor() override;

    NoteSession& session() const { return *session_; }
    QPlainTextEdit* textEdit() const { return edit_; }
    SymbolText* backLink() const { return backLink_; }
    HeaderButton* trashButton() const { return trash_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::unique_ptr<NoteSession> session_;
    std::function<void()> back_;
    SymbolText* backLink_;
    HeaderButton* trash_;
    QPlainTextEdit* edit_;
};

}  // namespace ordivo
