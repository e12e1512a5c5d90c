/*
 * Builds the clip deck over invented clips and puts it in the state a picture needs. The clips are
 * made in a fixed order, newest first, and the states select a card by its position in that order,
 * so the list and the indexes must change together. The image clip names a file that is drawn into
 * a temporary folder, and the view is given that folder. The model serves a captured list and
 * lives as a child of the view.
 */
#include "fan_views.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QUuid>

#include "clipboard/clip_deck_controller.h"
#include "clipboard/clip_deck_model.h"
#include "clipboard/clip_deck_view.h"
#include "platform/platform.h"

namespace ordivo::gallery {

namespace {

// A picture for the image clip, made once in a folder of the gallery's own.
QString pictureFolder() {
    const QString dir = QDir::temp().filePath(QStringLiteral("ordivo-gallery-fan"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("atardecer.png"));
    // Drawn only when the file is missing, so later runs reuse the one on disk. A change to the
    // drawing below shows only after the old file is gone.
    if (!QFileInfo::exists(path)) {
        QImage image(480, 320, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        QLinearGradient sky(0, 0, 0, 320);
        sky.setColorAt(0, QColor(0x2b, 0x3a, 0x8c));
        sky.setColorAt(0.6, QColor(0xf0, 0x8a, 0x4b));
        sky.setColorAt(1, QColor(0xf7, 0xc9, 0x6b));
        p.fillRect(image.rect(), sky);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0xff, 0xe2, 0x9a));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(300, 210), 46, 46);
        p.setBrush(QColor(0x1d, 0x24, 0x3d));
        p.drawPolygon(
            QPolygonF({QPointF(0, 320), QPointF(0, 240), QPointF(120, 170), QPointF(230, 250),
                       QPointF(340, 190), QPointF(480, 260), QPointF(480, 320)}));
        // The painter must be finished before the image is saved.
        p.end();
        image.save(path, "PNG");
    }
    return dir;
}

// The date is counted back in seconds from the platform loop's clock, not the system's: 25 minutes
// ago is now minus 1500. Each call makes a new id, so two lists from sampleClips() share none.
Clip clip(Clip::Kind kind, double minutesAgo) {
    Clip c;
    c.id = QUuid::createUuid();
    c.kind = kind;
    c.date = Platform::current().loop().dateNow() - minutesAgo * 60;
    return c;
}

// The order is part of the contract with fan(): link at 1, image at 2, files at 3. Ages grow down
// the list, from 2 minutes to 9 days, so a new clip belongs at the end or the indexes there must
// move.
QList<Clip> sampleClips() {
    QList<Clip> out;
    Clip note = clip(Clip::Kind::text, 2);
    note.text = QStringLiteral(
        "Reunión con Marta el 3 de mayo de 2027 a las 18:30 en Calle de Alcalá 42, 28014 "
        "Madrid.\nLlevar el presupuesto revisado y las fotos del local.");
    out.append(note);
    Clip link = clip(Clip::Kind::url, 9);
    link.text = QStringLiteral("https://ejemplo.es/guia/atajos-de-teclado");
    out.append(link);
    Clip picture = clip(Clip::Kind::image, 25);
    // A bare file name, the same one pictureFolder() writes; the folder reaches the view
    // separately.
    picture.image = QStringLiteral("atardecer.png");
    picture.ocr = QString();
    out.append(picture);
    Clip files = clip(Clip::Kind::files, 60);
    // Seven paths, enough for the extra line that the view's description promises.
    files.files = QStringList{
        QStringLiteral("/home/ana/Documentos/Presupuesto 2027.ods"),
        QStringLiteral("/home/ana/Documentos/Contrato firmado.pdf"),
        QStringLiteral("/home/ana/Imágenes/plano-local.png"),
        QStringLiteral("/home/ana/Documentos/notas.txt"),
        QStringLiteral("/home/ana/Descargas/factura-0423.pdf"),
        QStringLiteral("/home/ana/Descargas/factura-0424.pdf"),
        QStringLiteral("/home/ana/Descargas/factura-0425.pdf"),
    };
    out.append(files);
    Clip pinned = clip(Clip::Kind::text, 60 * 26);
    pinned.text = QStringLiteral("ana.garcia@ejemplo.es");
    pinned.pinned = true;
    out.append(pinned);
    Clip phone = clip(Clip::Kind::text, 60 * 50);
    phone.text = QStringLiteral("Llama al 612 34 56 78 antes de las 14:00");
    phone.inLumbra = true;
    out.append(phone);
    Clip code = clip(Clip::Kind::text, 60 * 24 * 9);
    code.text = QStringLiteral("git rebase -i HEAD~3");
    out.append(code);
    return out;
}

// A copied log of some megabytes on top: its card shows its first lines.
QList<Clip> withALongText() {
    QList<Clip> out = sampleClips();
    Clip log = clip(Clip::Kind::text, 1);
    QString text;
    // Stops at the first line that brings the text to 2,097,152 characters or more, so it ends on
    // a whole line. Time and duration derive from the counter: i = 3725 gives 12:02:05 and 39 ms,
    // the same on every run.
    for (int i = 0; text.size() < 2 * 1024 * 1024; ++i) {
        text += QStringLiteral("12:%1:%2 servidor: petición %3 atendida en %4 ms\n")
                    .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(i)
                    .arg(i % 97);
    }
    log.text = text;
    // This moves every other clip down by one, which is harmless because the states that select by
    // index use the plain list.
    out.prepend(log);
    return out;
}

QWidget* fan(const QString& state) {
    // The list is built once and captured by value, so the model gets the same clips with the same
    // ids each time it asks.
    auto* model = new ClipDeckModel([clips = state == QLatin1String("long-text")
                                                 ? withALongText()
                                                 : sampleClips()] { return clips; });
    auto* view = new ClipDeckView(*model, pictureFolder(), {}, {}, {}, ClipDeckController::side);
    // The view holds a reference to the model. As a child, the model is deleted by the base
    // QObject destructor, after the view's own destructor has run.
    model->setParent(view);
    view->setFixedSize(int(ClipDeckController::panelWidth), int(ClipDeckController::panelHeight));
    // Positions in sampleClips(). "text" and "long-text" match no branch and keep the model's
    // initial selection.
    if (state == QLatin1String("link")) {
        model->setIndex(1);
    } else if (state == QLatin1String("image")) {
        model->setIndex(2);
    } else if (state == QLatin1String("files")) {
        model->setIndex(3);
    } else if (state == QLatin1String("search")) {
        // The word opens the text of one sample clip, there with a capital letter.
        model->setQuery(QStringLiteral("llama"));
    } else if (state == QLatin1String("no-match")) {
        // No sample clip holds this phrase, although three file names contain its first word.
        model->setQuery(QStringLiteral("factura de la luz"));
    }
    view->focusSearch();
    return view;
}

}  // namespace

// These strings are what fan() compares with; a misspelt one would quietly show the initial
// selection.
std::vector<View> fanViews() {
    return {
        {QStringLiteral("clip-fan"),
         QStringLiteral("The clip fan at the pointer: a text with its actions selected, a link "
                        "with its one titled action, an image, files with the extra line, a "
                        "search, a search without matches, and a copied log of 2 MB on top"),
         {QStringLiteral("text"), QStringLiteral("link"), QStringLiteral("image"),
          QStringLiteral("files"), QStringLiteral("search"), QStringLiteral("no-match"),
          QStringLiteral("long-text")},
         fan},
    };
}

}  // namespace ordivo::gallery
