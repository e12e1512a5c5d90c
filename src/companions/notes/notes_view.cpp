/*
 * Shows the notes companion as two stacked screens: a list of cards built from the store, and the
 * editor of one note. The rows are made anew at each notesChanged, so a row lives only until the
 * next change and holds its own copy of the note. open() adds an editor and back() takes it away,
 * both through showPage(), which runs the slide. Leaving an editor has its session write first,
 * and that write can itself reload the store and rebuild the rows.
 */
#include "companions/notes/notes_view.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/panels/floating_panel.h"
#include "companions/notes/note_editor.h"
#include "companions/notes/relative_date.h"
#include "companions/notes/sync_badge.h"
#include "platform/json.h"
#include "platform/platform.h"
#include "style/backgrounds.h"
#include "style/field_style.h"
#include "style/glass_button.h"
#include "style/glass_menu.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr int kPadX = 10, kPadY = 8, kLineGap = 3, kWhenGap = 6;
constexpr qreal kCardRadius = 10;
// Below each card, room for its shadow; it is also the gap to the next card.
constexpr int kShadowRoom = 6;

QFont titleFont() {
    return Theme::font(13, QFont::DemiBold);
}
QFont smallFont() {
    return Theme::font(11);
}

}  // namespace

NoteRow::NoteRow(const Note& note, std::function<void()> open, QWidget* parent)
    : HoverButton(std::move(open), parent), note_(note) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Fixed once, here: the height depends only on the fonts and paddings, not on the note, so all
    // rows are equally tall.
    setFixedHeight(sizeHint().height());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(note.title);
    // Makes a right click emit customContextMenuRequested, which NotesView answers with the row's
    // menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// Worked out at each call, so the words on screen are as old as the row's last repaint.
QString NoteRow::when() const {
    return relativeDate(note_.modified,
                        Json::dateFromReferenceSeconds(Platform::current().loop().dateNow()));
}

QSize NoteRow::sizeHint() const {
    const int title = QFontMetrics(titleFont()).height();
    const int small = QFontMetrics(smallFont()).height();
    // With a title 16 high and small text 14 high: 8 + 16 + 3 + 14 + 8 + 6 = 55, of which the card
    // takes 49 and the shadow the rest. The width is only a hint, as the row expands.
    return QSize(200, kPadY + title + kLineGap + small + kPadY + kShadowRoom);
}

void NoteRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(0, 0, width(), height() - kShadowRoom);
    BgCard{kCardRadius, std::nullopt, hovered()}.paint(p, card, [&] {
        const QRectF inner = card.adjusted(kPadX, kPadY, -kPadX, -kPadY);
        const QFontMetricsF titleMetrics(titleFont());
        p.setFont(titleFont());
        p.setPen(Theme::Ink::primary());
        p.drawText(QRectF(inner.left(), inner.top(), inner.width(), titleMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   titleMetrics.elidedText(note_.title, Qt::ElideRight, inner.width()));

        const QFontMetricsF metrics(smallFont());
        const QRectF line(inner.left(), inner.top() + titleMetrics.height() + kLineGap,
                          inner.width(), metrics.height());
        const QString when = this->when();
        // The date takes its room first and the preview gets what remains. In a row 220 wide the
        // line runs from 10 to 210; a date 60 wide puts the preview at 76, with 134 left for it.
        const qreal whenWidth = std::min(metrics.horizontalAdvance(when), line.width());
        p.setFont(smallFont());
        p.setPen(Theme::Ink::tertiary());
        p.drawText(QRectF(line.left(), line.top(), whenWidth, line.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, when);
        const qreal left = line.left() + whenWidth + kWhenGap;
        // Leaves only the drawing of the card's content, not paintEvent() itself.
        if (note_.preview.isEmpty() || left >= line.right()) return;
        p.setPen(Theme::Ink::secondary());
        p.drawText(QRectF(left, line.top(), line.right() - left, line.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(note_.preview, Qt::ElideRight, line.right() - left));
    });
}

NotesView::NotesView(NotesStore& store, const QString& root, QWidget* parent)
    : QWidget(parent),
      store_(store),
      storeAlive_(&store),
      screens_(new QStackedLayout(this)),
      list_(new QWidget(this)),
      newNote_(new GlassButton({true}, QStringLiteral("Nota nueva"),
                               QStringLiteral("square.and.pencil"), list_)),
      scroll_(nullptr),
      rowsLayout_(nullptr),
      empty_(new QLabel(emptyText(), list_)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(list_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    newNote_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(newNote_);

    auto* rows = new QWidget;
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    // Stays last in the layout and keeps the rows at the top: rebuildRows() inserts each row
    // before it.
    rowsLayout_->addStretch(1);
    scroll_ = makeQuietScrollArea(rows, list_);
    layout->addWidget(scroll_, 1);

    empty_->setFont(Theme::font(12));
    empty_->setAlignment(Qt::AlignCenter);
    QPalette palette = empty_->palette();
    palette.setColor(QPalette::WindowText, Theme::Ink::tertiary());
    empty_->setPalette(palette);
    layout->addWidget(empty_, 1);
    badge_ = new SyncBadge(root, list_);
    // The signal below tells only of later changes, so the present state is read here.
    badge_->setUnsaved(store_.unsaved());
    layout->addWidget(badge_, 0, Qt::AlignHCenter);
    connect(&store_, &NotesStore::unsavedChanged, badge_,
            [this] { badge_->setUnsaved(store_.unsaved()); });
    screens_->addWidget(list_);

    connect(newNote_, &QPushButton::clicked, this, &NotesView::createNote);
    connect(&store_, &NotesStore::notesChanged, this, &NotesView::rebuildRows);
    // A note sent to the Trash from another panel closes its editor here.
    connect(&store_, &NotesStore::trashed, this, [this](const QString& path) {
        // back() lets the session leave as usual; the store refuses to write a trashed path, so
        // the file does not return.
        if (editor_ && editor_->session().note().path == path) back();
    });
    rebuildRows();
}

// The store may be destroyed before the view. `store_` is a reference and cannot tell, so
// `storeAlive_` is asked.
NotesView::~NotesView() {
    // Before the children go: the write reloads the store, whose change must
    // not reach this half-destroyed view.
    if (storeAlive_) disconnect(&store_, nullptr, this, nullptr);
    if (editor_) editor_->session().leave();
}

std::optional<Note> NotesView::openNote() const {
    if (!editor_) return std::nullopt;
    return editor_->session().note();
}

// Reads the layout, not the child widgets: a row taken out but not yet deleted is not counted, and
// the stretch, which has no widget, is skipped.
QList<NoteRow*> NotesView::rows() const {
    QList<NoteRow*> found;
    for (int i = 0; i < rowsLayout_->count(); ++i) {
        if (auto* row = qobject_cast<NoteRow*>(rowsLayout_->itemAt(i)->widget())) found.append(row);
    }
    return found;
}

bool NotesView::showsEmptyText() const {
    // isHidden() looks at the label's own flag, so the answer holds even while the view is not on
    // screen.
    return !empty_->isHidden();
}

void NotesView::rebuildRows() {
    for (NoteRow* row : rows()) {
        rowsLayout_->removeWidget(row);
        row->hide();
        // Later: the rebuild may come from this row's own menu, when trashing its note reloads the
        // store.
        row->deleteLater();
    }
    const QList<Note>& notes = store_.notes();
    for (int i = 0; i < notes.size(); ++i) {
        // A copy for the handlers below: the store replaces its list at a reload, which would
        // leave a reference dangling.
        const Note note = notes[i];
        auto* row = new NoteRow(note, [this, note] { open(note); });
        connect(row, &QWidget::customContextMenuRequested, this,
                [this, row, note](QPoint at) { rowMenu(note, row)->popup(row->mapToGlobal(at)); });
        rowsLayout_->insertWidget(i, row);
    }
    // Exactly one of the two shows, and both have stretch 1, so it takes all the free height.
    scroll_->setHidden(notes.isEmpty());
    empty_->setHidden(!notes.isEmpty());
}

void NotesView::createNote() {
    // The store has already listed the new note, so its row is in place behind the editor. When
    // the write failed, the editor opens all the same.
    open(store_.create());
}

void NotesView::open(const Note& note) {
    // One editor at a time: the open note is left, and its change written, before the next one is
    // loaded.
    if (editor_) back();
    editor_ = new NoteEditor(
        store_, note, [this] { back(); }, this);
    screens_->addWidget(editor_);
    showPage(editor_, true);
    editor_->textEdit()->setFocus();
    // The panel takes the keyboard too: typing goes to the note, not to the
    // window that had it.
    if (auto* panel = qobject_cast<FloatingPanel*>(window())) panel->makeKey();
}

void NotesView::back() {
    if (!editor_) return;
    NoteEditor* editor = editor_;
    // Cleared before the session writes, so a call to back() during that write finds no editor and
    // returns.
    editor_ = nullptr;
    editor->session().leave();
    showPage(list_, false);
    // Only after showPage(), which takes the current screen as the page that leaves and needs the
    // editor still there for its picture.
    screens_->removeWidget(editor);
    editor->hide();
    // Later: this may run inside one of the editor's own buttons.
    editor->deleteLater();
}

void NotesView::showPage(QWidget* page, bool deeper) {
    QWidget* leaving = screens_->currentWidget();
    // A slide still running would, on ending, show its own incoming page over the new one.
    // `slide_` empties by itself once a slide is deleted.
    if (slide_) slide_->abandon();
    screens_->setCurrentWidget(page);
    slide_ = PageSlide::run(this, leaving, page, deeper);
}

void NotesView::trash(const Note& note) {
    // An open editor is not closed here: the store's `trashed` signal does that, in each view that
    // has the note open.
    store_.remove(note);
}

QMenu* NotesView::rowMenu(const Note& note, QWidget* parent) {
    auto* menu = new GlassMenu(parent);
    // Each right click makes a new menu, which goes when it closes, or with its parent if that
    // goes first.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* action =
        menu->addAction(Symbols::icon(QStringLiteral("trash"), Theme::warning()), trashText());
    connect(action, &QAction::triggered, this, [this, note] { trash(note); });
    return menu;
}

}  // namespace ordivo
