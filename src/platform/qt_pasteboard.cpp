/*
 * Gives typed access to Qt's clipboard. Contents are read from the clipboard at each call, while a
 * dataChanged connection counts changes and calls the handler. The single-format writers add to
 * what is already there by rebuilding the whole content, so a caller that wants to replace it
 * calls `clearContents` first. Without a QGuiApplication content reads come back empty and writes
 * return false.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <atomic>

#include "platform/qt_services.h"

namespace ordivo {

struct ClipboardPasteboard::State {
    std::atomic<std::int64_t> changes{0};
    QMetaObject::Connection connection;
    OwnerLookup owner;
    std::function<void()> handler;
};

namespace {
QClipboard* clipboard() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    return QGuiApplication::clipboard();
}

// Adds one representation to what the clipboard holds now.
bool addFormat(const QString& type, const QByteArray& bytes) {
    QClipboard* c = clipboard();
    if (!c) return false;
    // setMimeData replaces everything, so the present formats are copied first: adding HTML to
    // plain text leaves both, while a type already there gets the new bytes.
    auto* next = new QMimeData;
    if (const QMimeData* current = c->mimeData()) {
        for (const QString& f : current->formats()) next->setData(f, current->data(f));
    }
    next->setData(type, bytes);
    c->setMimeData(next);
    return true;
}
}  // namespace

ClipboardPasteboard::ClipboardPasteboard(OwnerLookup owner) : state_(std::make_unique<State>()) {
    state_->owner = std::move(owner);
    if (QClipboard* c = clipboard()) {
        // The lambda keeps this raw pointer; the State is on the heap, so its address stays fixed
        // until the destructor.
        State* s = state_.get();
        state_->connection = QObject::connect(c, &QClipboard::dataChanged, [s] {
            // Counted before the handler runs, so a handler that asks for `changeCount` sees the
            // new number.
            ++s->changes;
            if (s->handler) s->handler();
        });
    }
}

ClipboardPasteboard::~ClipboardPasteboard() {
    // The connection has no receiver object to end it, and a later signal would reach a freed
    // State.
    QObject::disconnect(state_->connection);
}

std::int64_t ClipboardPasteboard::changeCount() const {
    return state_->changes.load();
}

QStringList ClipboardPasteboard::types() const {
    QClipboard* c = clipboard();
    const QMimeData* m = c ? c->mimeData() : nullptr;
    if (!m) return {};
    QStringList formats = m->formats();
    // Password managers on Linux mark a copied secret with this hint alone.
    if (formats.contains(PasteboardType::passwordManagerHint) &&
        m->data(PasteboardType::passwordManagerHint).trimmed() == "secret" &&
        !formats.contains(PasteboardType::concealed)) {
        // Lets callers test for one type only. Just the list gains it: `data` still answers none
        // for this type.
        formats.append(PasteboardType::concealed);
    }
    return formats;
}

std::optional<QByteArray> ClipboardPasteboard::data(const QString& type) const {
    QClipboard* c = clipboard();
    const QMimeData* m = c ? c->mimeData() : nullptr;
    if (!m || !m->hasFormat(type)) return std::nullopt;
    return m->data(type);
}

std::optional<QString> ClipboardPasteboard::string(const QString& type) const {
    const std::optional<QByteArray> bytes = data(type);
    if (!bytes) return std::nullopt;
    return QString::fromUtf8(*bytes);
}

QList<QUrl> ClipboardPasteboard::fileUrls() const {
    QClipboard* c = clipboard();
    const QMimeData* m = c ? c->mimeData() : nullptr;
    QList<QUrl> out;
    if (!m) return out;
    for (const QUrl& u : m->urls()) {
        if (u.isLocalFile()) out.append(u);
    }
    return out;
}

std::optional<std::int32_t> ClipboardPasteboard::ownerPid() const {
    QClipboard* c = clipboard();
    // A clipboard this process owns is answered directly; the lookup is asked otherwise, and an
    // unset one gives none.
    if (c && c->ownsClipboard()) return std::int32_t(QCoreApplication::applicationPid());
    return state_->owner ? state_->owner() : std::nullopt;
}

void ClipboardPasteboard::setChangeHandler(std::function<void()> handler) {
    state_->handler = std::move(handler);
}

std::int64_t ClipboardPasteboard::clearContents() {
    if (QClipboard* c = clipboard()) c->clear();
    return changeCount();
}

bool ClipboardPasteboard::setData(const QByteArray& data, const QString& type) {
    return addFormat(type, data);
}

bool ClipboardPasteboard::setString(const QString& text, const QString& type) {
    return addFormat(type, text.toUtf8());
}

bool ClipboardPasteboard::writeFileUrls(const QList<QUrl>& urls) {
    QByteArray list;
    // Every URL, the last too, ends with CRLF, as in a text/uri-list.
    for (const QUrl& u : urls) list += u.toEncoded() + "\r\n";
    return addFormat(PasteboardType::fileUrl, list);
}

bool ClipboardPasteboard::setConcealedString(const QString& text) {
    QClipboard* c = clipboard();
    if (!c) return false;
    // Starts empty, unlike `addFormat`, so that nothing copied earlier stays beside the secret.
    auto* next = new QMimeData;
    next->setText(text);
    next->setData(PasteboardType::passwordManagerHint, "secret");
    // The presence of this type is the mark, so its data is empty; `types` then has no need to
    // append it.
    next->setData(PasteboardType::concealed, QByteArray());
    c->setMimeData(next);
    return true;
}

}  // namespace ordivo
