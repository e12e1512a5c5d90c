/*
 * Builds the notes and tasks companions on glass, each over a real folder in the gallery's private
 * home. A picture starts by emptying its folder, then creates a store on it and a view on that
 * store. The state is then reached by driving the view as a user would: hovering a row, opening a
 * note, typing or adding. The unsaved states do this while disk writes are made to fail.
 */
#include "notes_views.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QUuid>
#include <QVBoxLayout>
#include <memory>

#include "companions/notes/note_editor.h"
#include "companions/notes/notes_view.h"
#include "companions/notes/tasks_view.h"
#include "glass_body.h"
#include "platform/json.h"
#include "platform/platform.h"
#include "style/backgrounds.h"
#include "style/look.h"

namespace ordivo::gallery {

namespace {

// A sync root of the gallery's own, in its private home (never the one the
// environment names), one for each picture: every panel stays alive until
// the pictures are taken and watches its folder meanwhile.
QString sampleRoot(const QString& picture) {
    const QString root =
        Platform::current().paths().home() + QStringLiteral("/gallery-sync/") + picture;
    // Clears what an earlier use of the same folder left, so the picture depends on the samples
    // alone. The name carries both companion and state, so no two pictures share a folder.
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/Notas"));
    return root;
}

// A note written `minutesAgo` before the platform clock's present.
void writeNote(const QString& root, const QString& name, const char* text, double minutesAgo) {
    const QString path = root + QStringLiteral("/Notas/") + name + QStringLiteral(".md");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(text);
    file.flush();  // before the date: writing would renew it
    // Ages count back from the platform's clock and not the system's. They arrive in minutes and
    // the clock runs in seconds: 4 becomes 240 seconds ago, and 60 * 26 is 26 hours ago.
    const QDateTime when =
        Json::dateFromReferenceSeconds(Platform::current().loop().dateNow() - minutesAgo * 60);
    // Needs the file still open, so it comes before the destructor closes it.
    file.setFileTime(when, QFileDevice::FileModificationTime);
}

// The companion panel's glass with a body inside; it keeps the body's store.
template <typename Store>
class PanelGlass : public GlassBody {
  public:
    explicit PanelGlass(std::unique_ptr<Store> store)
        : GlassBody(QSize(360, 500)), store_(std::move(store)) {}
    Store& store() { return *store_; }

  private:
    std::unique_ptr<Store> store_;
};

QWidget* notes(const QString& state) {
    const QString root = sampleRoot(QStringLiteral("notes-") + state);
    // The files are written before the store is created on the folder. "empty" leaves the folder
    // without notes; the states below that take the first row or note rely on these samples, since
    // first() must not be called on an empty list.
    if (state != QLatin1String("empty")) {
        writeNote(root, QStringLiteral("a"),
                  "Reunión del martes\n\nRevisar el presupuesto\nLlamar a Marta", 4);
        writeNote(root, QStringLiteral("b"), "Ideas para el viaje\nLisboa en mayo\nTren nocturno",
                  60 * 26);
        writeNote(root, QStringLiteral("c"), "Compras\nleche, pan, café", 60 * 24 * 3);
        // A note with no text at all, to show how the list presents one.
        writeNote(root, QStringLiteral("d"), "", 60 * 24 * 9);
    }
    auto* panel = new PanelGlass<NotesStore>(std::make_unique<NotesStore>(root));
    auto* view = new NotesView(panel->store(), root);
    panel->setBody(view);
    if (state == QLatin1String("hovered")) view->rows().first()->setHovered(true);
    if (state == QLatin1String("editor")) view->open(panel->store().notes().first());
    // The new note is added to the four samples and not to an empty list.
    if (state == QLatin1String("new-note")) view->createNote();
    if (state == QLatin1String("unsaved")) {
        // A disk that refuses the write: the typed text stays, and says so.
        view->open(panel->store().notes().first());
        // In force until the block ends. Opening the note comes before it, so just the edit and
        // the leave() that closes the session meet the full disk.
        Json::ScopedDiskFull full;
        view->editor()->textEdit()->appendPlainText(QStringLiteral("Confirmar la fecha"));
        view->editor()->session().leave();
    }
    return panel;
}

QWidget* tasks(const QString& state) {
    const QString root = sampleRoot(QStringLiteral("tasks-") + state);
    auto* panel = new PanelGlass<TasksStore>(std::make_unique<TasksStore>(root));
    if (state != QLatin1String("empty")) {
        // The four sample tasks are set before the view exists and before any disk failure, so in
        // "unsaved" the added task alone is affected.
        panel->store().setItems({
            {QUuid::createUuid(), QStringLiteral("Enviar el informe trimestral"), false},
            {QUuid::createUuid(), QStringLiteral("Reservar la sala para el jueves"), true},
            {QUuid::createUuid(),
             QStringLiteral("Revisar las notas de la reunión y mandar un resumen al equipo"),
             false},
            {QUuid::createUuid(), QStringLiteral("Comprar café"), false},
        });
    }
    auto* view = new TasksView(panel->store(), root);
    panel->setBody(view);
    if (state == QLatin1String("hovered")) view->list()->rows().first()->setHovered(true);
    // The text is left in the field without calling add(), so the picture shows a task still being
    // typed.
    if (state == QLatin1String("typing")) view->field()->setText(QStringLiteral("Llamar a Marta"));
    if (state == QLatin1String("unsaved")) {
        Json::ScopedDiskFull full;
        // add() takes no argument, so the text has to be in the field first. The guard above
        // covers both steps.
        view->field()->setText(QStringLiteral("Llamar a Marta"));
        view->add();
    }
    return panel;
}

}  // namespace

// The state names must match the strings that notes() and tasks() compare. "list" matches none of
// them and gives the plain list with the samples.
std::vector<View> notesViews() {
    return {
        {QStringLiteral("notes"),
         QStringLiteral("The notes companion: the list (one row under the pointer), no notes, "
                        "a note open, a new note with its placeholder, a note whose text "
                        "could not be saved"),
         {QStringLiteral("list"), QStringLiteral("hovered"), QStringLiteral("empty"),
          QStringLiteral("editor"), QStringLiteral("new-note"), QStringLiteral("unsaved")},
         notes},
        {QStringLiteral("tasks"),
         QStringLiteral("The tasks companion: a done task and the button that clears it, a row "
                        "under the pointer, a task being typed, no tasks, a task that could "
                        "not be saved"),
         {QStringLiteral("list"), QStringLiteral("hovered"), QStringLiteral("typing"),
          QStringLiteral("empty"), QStringLiteral("unsaved")},
         tasks},
    };
}

}  // namespace ordivo::gallery
