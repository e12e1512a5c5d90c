/*
 * Shows the real update card in each phase of an install without any download. updateCard() stages
 * a release and a phase on an updater whose setters are opened up for this, then builds the card
 * from it on a stand-alone piece of panel glass. The release and phase are set before the card
 * exists, so its first layout already has the final content.
 */
#include "update_views.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

#include "menu/update_card.h"
#include "menu/updater.h"
#include "style/backgrounds.h"
#include "style/look.h"

namespace ordivo::gallery {

namespace {

// An updater that shows a chosen release and phase without a network.
class StagedUpdater final : public Updater {
  public:
    using Updater::setAvailable;
    using Updater::setPhase;
    using Updater::Updater;
};

// The card where the menu panel puts it: on the panel's glass, 360 wide.
class PanelGlass final : public QWidget {
  public:
    PanelGlass() {
        // Only the width is fixed; the height follows from the layout, so longer notes make a
        // taller panel.
        setFixedWidth(360);
        Look::shared().watch(this);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Built anew on each paint, so the accent is that of the palette in use at that moment.
        const BgGlass glass{Shape::roundedRect(22), Look::shared().palette().accent, false};
        // Both layers of the glass are painted here, one right after the other; the card is a
        // child widget and comes on top of them.
        glass.paintBehind(p, QRectF(rect()));
        glass.paintOver(p, QRectF(rect()));
    }
};

QWidget* updateCard(const QString& state) {
    QCoreApplication::setApplicationVersion(QStringLiteral(ORDIVO_VERSION));
    auto* panel = new PanelGlass;
    auto* updater = new StagedUpdater(panel);
    using Kind = Updater::Phase::Kind;
    QString notes = QStringLiteral(
        "Los paneles compañeros siguen al divisor mientras lo arrastras, y el cajón abre más "
        "rápido.");
    // The other states keep the single sentence above; these two replace it with nothing or with
    // four lines.
    if (state == QLatin1String("no-notes")) notes.clear();
    if (state == QLatin1String("long-notes")) {
        notes = QStringLiteral(
            "Nuevo: la franja recuerda el ancho de cada ventana.\nArreglado: el borde de foco ya "
            "no parpadea al cambiar de escritorio.\nMás rápido: la paleta busca entre cientos de "
            "ventanas sin esperar.\nY muchos otros detalles pequeños.");
    }
    // The address uses the reserved .invalid domain, which does not resolve.
    updater->setAvailable(Updater::Release{QStringLiteral("0.2.0"),
                                           QUrl(QStringLiteral("https://example.invalid/a")),
                                           QStringLiteral("00"), notes});
    // States that match none of these checks, such as "idle" and "long-notes", keep the phase the
    // updater starts with. Only "failed" carries a message.
    if (state == QLatin1String("downloading")) updater->setPhase({Kind::downloading, {}});
    if (state == QLatin1String("installing")) updater->setPhase({Kind::installing, {}});
    if (state == QLatin1String("failed")) {
        updater->setPhase({Kind::failed, QStringLiteral("la huella del paquete no coincide")});
    }
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->addWidget(new UpdateCard(*updater, panel));
    return panel;
}

}  // namespace

std::vector<View> updateViews() {
    return {{QStringLiteral("update-card"),
             QStringLiteral("UpdateCard on the menu panel's glass, in each phase"),
             {QStringLiteral("idle"), QStringLiteral("downloading"), QStringLiteral("installing"),
              QStringLiteral("failed"), QStringLiteral("no-notes"), QStringLiteral("long-notes")},
             updateCard}};
}

}  // namespace ordivo::gallery
