/*
 * The first two tests build the card's model as a plain value from a release, a phase and the
 * running version, and compare its texts and flags without creating a widget. The last one puts a
 * real card over an updater whose state it sets by hand, and compares heights measured at one
 * fixed width. The phases are given directly, so no feed, download or installation takes part.
 */
#include "menu/update_card.h"

#include <gtest/gtest.h>

#include "menu/update_card_model.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;
using Kind = Updater::Phase::Kind;

namespace {

TEST(UpdateCardModel, FollowsThePhase) {
    const Updater::Release release{QStringLiteral("1.4.2"), QUrl(QStringLiteral("https://h/a")),
                                   QStringLiteral("ab"), QStringLiteral("Arreglos.")};
    // Checking is expected to look exactly like idle, so a check leaves the button pressable. The
    // error text appears only with the failed phase, behind a fixed prefix.
    const struct {
        Updater::Phase phase;
        const char* failure;
        const char* button;
        bool spinner;
    } cases[] = {
        {{Kind::idle, {}}, "", "Actualizar y reabrir", false},
        {{Kind::checking, {}}, "", "Actualizar y reabrir", false},
        {{Kind::downloading, {}}, "", "Descargando…", true},
        {{Kind::installing, {}}, "", "Instalando…", true},
        {{Kind::failed, QStringLiteral("la huella del paquete no coincide")},
         "No se pudo: la huella del paquete no coincide",
         "Actualizar y reabrir",
         false},
    };
    for (const auto& c : cases) {
        const UpdateCardModel model = UpdateCardModel::of(release, c.phase, QStringLiteral("1.4"));
        SCOPED_TRACE(c.button);
        EXPECT_EQ(model.title, QStringLiteral("Ordivo 1.4.2 está lista"));
        EXPECT_EQ(model.running, QStringLiteral("tienes 1.4"));
        EXPECT_EQ(model.notes, QStringLiteral("Arreglos."));
        EXPECT_EQ(model.failure, QString::fromUtf8(c.failure));
        EXPECT_EQ(model.buttonText, QString::fromUtf8(c.button));
        EXPECT_EQ(model.spinner, c.spinner);
        // Pressing again is possible exactly when no spinner turns.
        EXPECT_EQ(model.buttonEnabled, !c.spinner);
    }
}

TEST(UpdateCardModel, ShowsNotesOnlyWhenThereAreSome) {
    Updater::Release release{QStringLiteral("2.0"), {}, {}, {}};
    for (const QString& notes : {QString(), QStringLiteral("  \n")}) {
        release.notes = notes;
        EXPECT_TRUE(UpdateCardModel::of(release, {}, QStringLiteral("1")).notes.isEmpty());
    }
    // Without a release the model is still built with an empty version, which leaves two spaces in
    // a row in the title.
    EXPECT_EQ(UpdateCardModel::of(std::nullopt, {}, QStringLiteral("1")).title,
              QStringLiteral("Ordivo  está lista"));
}

// The card grows with its rows; notes stop growing it after three lines.
TEST(UpdateCard, CutsLongNotesAfterTheThirdLine) {
    // The using declarations make both setters public here, so the test can change the offer and
    // the phase directly.
    struct Offering : Updater {
        using Updater::setAvailable;
        using Updater::setPhase;
    };
    sim::SimPlatform platform;
    Offering offering;
    UpdateCard card(offering);
    // Taken once, before anything is offered, so later differences in height come from the rows
    // and not from another width.
    const int width = card.sizeHint().width();
    const int bare = card.heightForWidth(width);

    Updater::Release release{QStringLiteral("2.0"), {}, {}, QStringLiteral("Una línea.")};
    offering.setAvailable(release);
    const int oneLine = card.heightForWidth(width);
    release.notes = QStringLiteral("Arreglos\nMás rápido\nNuevos atajos");
    offering.setAvailable(release);
    const int threeLines = card.heightForWidth(width);
    // About 960 characters without a line break, so this text reaches its lines by wrapping, while
    // the one before had explicit breaks. Both must end at the same height.
    release.notes = QStringLiteral("Muchos cambios en esta versión. ").repeated(30);
    offering.setAvailable(release);
    EXPECT_GT(oneLine, bare);
    EXPECT_GT(threeLines, oneLine);
    EXPECT_EQ(card.heightForWidth(width), threeLines);

    // A failure adds its line.
    offering.setPhase({Kind::failed, QStringLiteral("sin red")});
    // The long notes are still offered, so the failure has to add height on top of the three full
    // lines.
    EXPECT_GT(card.heightForWidth(width), threeLines);
    EXPECT_EQ(card.model().failure, QStringLiteral("No se pudo: sin red"));
}

}  // namespace
