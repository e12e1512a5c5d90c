#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "companions/notes/note_editor.h"
#include "companions/notes/notes_store.h"
#include "companions/notes/page_slide.h"
#include "style/hover_button.h"

class QLabel;
class QMenu;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace ordivo {

class GlassButton;
class SyncBadge;

// One note of the list: its title, and below it how long ago it changed and
// the start of its text, on a card that lights up under the pointer.
class NoteRow : public HoverButton {
    Q_OBJECT
  public:
    NoteRow(const Note& note, std::function<void()> open, QWidget* parent = nullptr);

    const Note& note() const { return note_; }
    // The modification date as words, from the main loop's clock.
    QString when() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Note note_;
};

// The notes companion: the list of notes, newest first, or the editor of one
// of them.
class NotesView : public QWidget {
    Q_OBJECT
  public:
    static QString emptyText() { return QStringLiteral("Sin notas todavía"); }
    static QString trashText() { return QStringLiteral("Mandar a la papelera"); }

    NotesView(NotesStore& store, const QString& root, QWidget* parent = nullptr);
    // Closing the panel leaves the open note: a change still waiting is written.
    ~NotesView() override;

    // The note being edited, or none while the list shows.
    std::optional<Note> openNote() const;
    NoteEditor* editor() const { return editor_; }
    QList<NoteRow*> rows() const;
    bool showsEmptyText() const;
    GlassButton* newNoteButton() const { return newNote_; }
    SyncBadge* badge() const { return badge_; }

    // "Nota nueva": makes a note and opens it.
    void createNote();
    void open(const Note& note);
    // Back to the list; a change still waiting is written first.
    void back();
    // The row's menu item: the note goes to the Trash.
    void trash(const Note& note);
    // The menu a row shows on a right click.
    QMenu* rowMenu(const Note& note, QWidget* parent);

  private:
    void rebuildRows();
    // Makes `page` the screen shown, sliding it in where the view is on screen.
    void showPage(QWidget* page, bool deeper);

    NotesStore& store_;
    QPointer<NotesStore> storeAlive_;
    QStackedLayout* screens_;
    QWidget* list_;
    GlassButton* newNote_;
    QScrollArea* scroll_;
    QVBoxLayout* rowsLayout_;
    QLabel* empty_;
    SyncBadge* badge_ = nullptr;
    QPointer<NoteEditor> editor_;
    QPointer<PageSlide> slide_;
};

}  // namespace ordivo
