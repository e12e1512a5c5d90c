/*
 * Shows one note session in a text editor and passes changes both ways: typing goes to the
 * session, and text reloaded from disk comes back into the editor. The session holds the text and
 * does the saving, while showSession() derives the read-only state, the placeholder and the
 * warning from it. The destructor makes a last attempt to save and hands the session to the store
 * if its text is still unsaved.
 */
#include "companions/notes/note_editor.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "companions/header_button.h"
#include "companions/notes/sync_badge.h"
#include "style/backgrounds.h"
#include "style/field_style.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr qreal kRadius = 12;
constexpr int kMargin = 8;

// The text editor with its own background hidden: the well behind it is
// painted by the editor view.
QPlainTextEdit* makeTextEdit(QWidget* parent) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setFont(Theme::font(14));
    edit->setAttribute(Qt::WA_TranslucentBackground);
    edit->viewport()->setAutoFillBackground(false);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no document margin, kMargin alone sets the gap between the text and the well's edge.
    edit->document()->setDocumentMargin(0);
    applyFieldInk(edit);
    return edit;
}

}  // namespace

QString NoteEditor::placeholder() {
    return QStringLiteral("La primera línea es el título…");
}

QString NoteEditor::unsavedText() {
    return SyncBadge::unsavedText();
}

QString NoteEditor::unreadableNotice() {
    return QStringLiteral("Esta nota no se puede leer como texto: se deja como está.");
}

NoteEditor::NoteEditor(NotesStore& store, const Note& note, std::function<void()> back,
                       QWidget* parent)
    : QWidget(parent),
      store_(&store),
      session_(store.takeKept(note.path)),
      back_(std::move(back)),
      backLink_(new SymbolText(
          QStringLiteral("chevron.left"), QStringLiteral("Notas"),
          {12, QFont::DemiBold, [] { return Look::shared().palette().glow; }, 3},
          [this] { back_(); }, this)),
      status_(new SymbolText(QStringLiteral("exclamationmark.triangle.fill"), unsavedText(),
                             {11, QFont::Medium, [] { return Theme::warning(); }, 3}, {}, this)),
      trash_(new HeaderButton(
          QStringLiteral("trash"), QStringLiteral("Mandar a la papelera"),
          [this] {
              // Trashing comes before going back, which may remove this editor: once the store has
              // reported the note trashed, the session no longer counts as unsaved and the
              // destructor does not keep it.
              session_->trash();
              back_();
          },
          this)),
      edit_(makeTextEdit(this)) {
    // takeKept() may have given nothing. From here on session_ is used without a check, so it must
    // be set before the text is filled in and the signals are connected.
    if (!session_) session_ = std::make_unique<NoteSession>(store, note);
    Look::shared().watch(this);
    setFocusProxy(edit_);
    backLink_->setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(backLink_);
    header->addStretch(1);
    header->addWidget(status_);
    header->addStretch(1);
    header->addWidget(trash_);
    layout->addLayout(header);
    // The well's inner margin; the placeholder lines up with the text.
    auto* well = new QVBoxLayout;
    well->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    well->addWidget(edit_);
    layout->addLayout(well, 1);

    // Filled before textChanged is connected, so that loading the note does not count as typing.
    edit_->setPlainText(session_->text());
    showSession();
    connect(edit_, &QPlainTextEdit::textChanged, this,
            [this] { session_->setText(edit_->toPlainText()); });
    connect(session_.get(), &NoteSession::stateChanged, this, &NoteEditor::showSession);
    connect(session_.get(), &NoteSession::reloaded, this, [this] {
        // The edit made elsewhere, with the cursor kept where it was.
        const int at = edit_->textCursor().position();
        // This fires textChanged, so the text goes back to the session; setText() finds it equal
        // to what is on disk and plans no save. It also resets the cursor, which is why the
        // position was read before.
        edit_->setPlainText(session_->text());
        QTextCursor cursor = edit_->textCursor();
        // The new text may be shorter: a cursor at 50 in a text that now has 20 characters goes to
        // 20, its end.
        cursor.setPosition(std::min(at, int(session_->text().size())));
        edit_->setTextCursor(cursor);
    });
}

NoteEditor::~NoteEditor() {
    // Cut off first, because leave() can emit stateChanged and reloaded, which would otherwise
    // reach an editor that is being destroyed.
    session_->disconnect(this);
    session_->leave();
    // Asked only after leave(), when unsaved() tells whether the write worked. If the store is
    // already gone, the session ends with the editor.
    if (store_ && session_->unsaved()) store_->keep(std::move(session_));
}

void NoteEditor::showSession() {
    edit_->setReadOnly(session_->readOnly());
    edit_->setPlaceholderText(session_->readOnly() ? unreadableNotice() : placeholder());
    // A failed save outranks a conflict copy: with both, the warning speaks of the unsaved text,
    // and the copy's name takes its place once a write succeeds. With neither, the label holds the
    // conflict wording but stays hidden.
    const bool failed = session_->saveFailed() && session_->unsaved();
    status_->setLabel(
        failed ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("doc.on.doc"),
        failed ? unsavedText() : conflictText());
    status_->setToolTip(
        failed ? QStringLiteral("El texto sigue aquí y se guardará en cuanto se pueda.")
               : session_->conflictCopy());
    status_->setVisible(failed || !session_->conflictCopy().isEmpty());
}

void NoteEditor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Growing the editor's geometry by kMargin covers the layout margin around it: an editor at
    // (8, 40) sized 300 by 200 gives a well at (0, 32) sized 316 by 216.
    const QRect area = edit_->geometry().adjusted(-kMargin, -kMargin, kMargin, kMargin);
    BgWell{kRadius}.paint(p, QRectF(area));
}

}  // namespace ordivo
