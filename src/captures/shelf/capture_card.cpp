/*
 * Holds the actions and state behind one capture's card in the shelf: its toolbar, its menus, the
 * suggested name and the short mark shown after copying. Buttons and entries are handed out as
 * data with callbacks, which lead to the capture tools, the Captures list or the text index. Work
 * that may finish after the card is gone goes through guarded pointers.
 */
#include "captures/shelf/capture_card.h"

#include "captures/shelf/thumbnails.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include "app/log.h"
#include "captures/capture_actions.h"
#include "captures/capture_index.h"
#include "captures/capture_tools.h"
#include "captures/captures.h"
#include "captures/shelf/shelf_filter.h"
#include "platform/applications.h"
#include "platform/pasteboard.h"
#include "platform/platform.h"

namespace ordivo {

// The image test reads the member path_, since the parameter has been moved from by then.
CaptureCard::CaptureCard(QString path, Platform& platform, Captures& captures, CaptureIndex& index,
                         QObject* parent)
    : QObject(parent),
      path_(std::move(path)),
      platform_(platform),
      captures_(captures),
      index_(index),
      image_(ShelfFilter::isImage(path_)) {}

QString CaptureCard::fileName() const {
    return QFileInfo(path_).fileName();
}

std::vector<CaptureCard::Button> CaptureCard::toolbar() {
    std::vector<Button> buttons{
        {QStringLiteral("doc.on.doc"), QStringLiteral("Copiar"), [this] { copy(); }}};
    if (image_) {
        // Marking and pinning capture a copy of the path and do not need the card; the callbacks
        // that capture this must not outlive it.
        const QString path = path_;
        buttons.push_back({QStringLiteral("text.viewfinder"),
                           QStringLiteral("Copiar el texto de la captura"),
                           [this] { copyText(); }});
        buttons.push_back({QStringLiteral("pencil.tip.crop.circle"),
                           QStringLiteral("Marcar: flechas, cajas, texto"),
                           [path] { CaptureMarkup::edit(path); }});
        buttons.push_back({QStringLiteral("pin"), QStringLiteral("Fijar encima de todo"),
                           [path] { PinnedCapture::show(path); }});
    }
    // This button has no action of its own, so whoever shows the toolbar must handle it apart.
    buttons.push_back({QStringLiteral("ellipsis"), QStringLiteral("Más"), {}});
    return buttons;
}

std::vector<CaptureCard::Entry> CaptureCard::menuItems() {
    std::vector<Entry> entries;
    if (image_) entries.push_back({QStringLiteral("Copiar con marco"), [this] { framedCopy(); }});
    entries.push_back({QStringLiteral("Mostrar en la carpeta"), [this] { reveal(); }});
    // A blank entry sets the trash apart from the harmless entries; the flag after its action is
    // set for the trash alone.
    entries.push_back({});
    entries.push_back({QStringLiteral("Mandar a la papelera"), [this] { trash(); }, true});
    return entries;
}

std::vector<CaptureCard::Entry> CaptureCard::contextMenu() {
    std::vector<Entry> entries{{QStringLiteral("Copiar"), [this] { copy(); }}};
    if (image_) {
        const QString path = path_;
        entries.push_back({QStringLiteral("Copiar el texto"), [this] { copyText(); }});
        entries.push_back({QStringLiteral("Marcar…"), [path] { CaptureMarkup::edit(path); }});
        entries.push_back(
            {QStringLiteral("Fijar encima de todo"), [path] { PinnedCapture::show(path); }});
        // A waiting name can be used or dismissed. Otherwise one can be asked for, but only if the
        // index holds text for the capture and no naming is under way. After a dismissal the name
        // counts as none, so asking is possible again.
        if (const std::optional<QString> name = suggestion()) {
            entries.push_back({QStringLiteral("Usar el nombre «%1»").arg(*name),
                               [this, name = *name] { rename(name); }});
            entries.push_back(
                {QStringLiteral("Descartar el nombre sugerido"), [this] { dismissName(); }});
        } else if (const std::optional<QString> text = index_.text(path_);
                   text && !text->isEmpty() && !index_.naming().contains(fileName())) {
            entries.push_back({QStringLiteral("Sugerir un nombre"), [this] { suggestName(); }});
        }
    }
    const std::vector<Entry> shared = menuItems();
    entries.insert(entries.end(), shared.begin(), shared.end());
    return entries;
}

std::optional<QString> CaptureCard::suggestion() const {
    std::optional<QString> name = index_.suggestion(path_);
    // An empty name is what dismissName() stores, so it means "dismissed" and not a suggestion.
    if (name && name->isEmpty()) return std::nullopt;
    return name;
}

CaptureCard::Chip CaptureCard::chip() const {
    // A finished suggestion goes before the thinking state, even if the file is still listed as
    // being named.
    if (suggestion()) return Chip::name;
    if (index_.naming().contains(fileName())) return Chip::thinking;
    return Chip::none;
}

void CaptureCard::show(const QString& button, bool ok) {
    flash_ = Flash{button, ok};
    Q_EMIT flashChanged();
    // Each mark clears when its own time runs out, even over a newer mark.
    QPointer<CaptureCard> self(this);
    platform_.loop().after(kFlashSeconds, [self] {
        // The card may be gone, or an earlier timer may have cleared the mark already; neither
        // case emits a signal.
        if (!self || !self->flash_) return;
        self->flash_.reset();
        Q_EMIT self->flashChanged();
    });
}

// The edit count and the file's stamp are part of the key, so after an edit the thumbnail is
// looked up anew. With 3 edits, a.png gives a.png#3# followed by the stamp.
QString CaptureCard::thumbnailKey() const {
    return path_ + QLatin1Char('#') + QString::number(captures_.edits()) + QLatin1Char('#') +
           Thumbnails::stamp(path_);
}

void CaptureCard::copy() {
    CaptureTools::copy(path_);
    show(QStringLiteral("doc.on.doc"), true);
}

// The text may arrive after the card is gone. The name and platform are captured apart from it, so
// the clipboard is still filled and only the mark is skipped.
void CaptureCard::copyText() {
    QPointer<CaptureCard> self(this);
    const QString name = fileName();
    Platform* platform = &platform_;
    CaptureTools::text(path_, [self, name, platform](const QString& text) {
        // Without any text the clipboard keeps what it had, and the mark shown below reports
        // failure.
        if (!text.isEmpty()) platform->pasteboard().setString(text);
        // Blank lines are not counted: two lines with an empty one between them log as 2.
        const qsizetype lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
        Log::info(
            QStringLiteral("capturas: copié el texto de %1 (%2 líneas)").arg(name).arg(lines));
        if (self) self->show(QStringLiteral("text.viewfinder"), !text.isEmpty());
    });
}

void CaptureCard::framedCopy() {
    // When no framed picture can be made, the clipboard and the list stay as they are.
    if (const std::optional<QString> framed = CaptureTools::framed(path_)) {
        CaptureTools::copy(*framed);
        captures_.reload();
    }
}

void CaptureCard::rename(const QString& name) {
    captures_.rename(path_, name);
}

void CaptureCard::dismissName() {
    const QString name = fileName();
    // Only a file the index already lists gets the empty name, so dismissing adds no entry. The
    // index goes by file name here, not by path.
    if (index_.entries().contains(name)) index_.setName(name, QString());
    index_.save();
}

void CaptureCard::suggestName() {
    index_.suggestName(path_);
}

void CaptureCard::reveal() {
    platform_.apps().revealFile(path_);
}

void CaptureCard::trash() {
    captures_.trash(path_);
}

}  // namespace ordivo
