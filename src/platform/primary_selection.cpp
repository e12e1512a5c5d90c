/*
 * Copies the clipboard's formats, byte for byte, into a second QMimeData and offers that as the
 * primary selection.
 */
#include "platform/primary_selection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ordivo::PrimarySelection {

bool shareClipboard() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) return false;
    const QMimeData* current = clipboard->mimeData(QClipboard::Clipboard);
    if (!current || current->formats().isEmpty()) return false;
    // The clipboard keeps ownership of `current` and setMimeData takes over what it is given, so
    // the selection needs an object of its own.
    auto* copy = new QMimeData;
    for (const QString& format : current->formats()) copy->setData(format, current->data(format));
    clipboard->setMimeData(copy, QClipboard::Selection);
    return true;
}

}  // namespace ordivo::PrimarySelection
