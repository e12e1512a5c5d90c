// The appearance card: the accent swatches and the glass opacity through the
// shared look, the four switches and the gap through user defaults, and the
// features that follow each change within one turn of the main loop.
#include "settings/appearance_card.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "app/app_state_fixture.h"
#include "app/hotkey.h"
#include "settings/setting_slider.h"
#include "settings/setting_switch.h"
#include "style/look.h"

namespace ordivo::test {
namespace {

TEST(AppearanceCardModelTest, SwatchesMarkOnlyTheStoredPalette) {
    const QList<AppearanceCardModel::Swatch> first =
        AppearanceCardModel::swatches(QStringLiteral("quentar"));
    QStringList names;
    for (const auto& s : first) names.append(s.name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Azul"), QStringLiteral("Violeta"),
                                  QStringLiteral("Verde"), QStringLiteral("Naranja"),
                                  QStringLiteral("Rosa"), QStringLiteral("Grafito")}));
    EXPECT_TRUE(first[0].selected);
    EXPECT_EQ(AppearanceCardModel::swatches(QStringLiteral("graphite"))[5].selected, true);
    // An id that names no palette marks none.
    for (const auto& s : AppearanceCardModel::swatches(QStringLiteral("plaid")))
        EXPECT_FALSE(s.selected) << s.id.toStdString();
}

TEST(AppearanceCardModelTest, GapLabelsDropTheFraction) {
    const struct {
        double gap;
        const char* label;
    } cases[] = {{0, "0 pt"},
                 {32, "32 pt"},
                 {7.9, "7 pt"},
                 {8, "8 pt"},
                 {-4.5, "-4 pt"},
                 // Not a number: the gap the engine lays out with.
                 {std::nan(""), "8 pt"},
                 {INFINITY, "8 pt"}};
    for (const auto& c : cases) {
        EXPECT_EQ(AppearanceCardModel::gapLabel(c.gap), QString::fromUtf8(c.label)) << c.gap;
    }
    EXPECT_EQ(AppearanceCardModel::gapPreviewLabel(7.9),
              QStringLiteral("Vista previa con 7 puntos de separación"));
}

TEST(AppearanceCardModelTest, GlassResetShowsOnlyAwayFromTheDefault) {
    const struct {
        double glass;
        bool shows;
    } cases[] = {{0.56, false}, {0.5605, false}, {0.5595, false}, {0.58, true}, {0.2, true}};
    for (const auto& c : cases)
        EXPECT_EQ(AppearanceCardModel::showsGlassReset(c.glass), c.shows) << c.glass;
}

// Gap 0: the tiles touch each other and the well's edges; gap 32: they stand
// 32 ÷ 3 apart, and as far from the edges.
TEST(AppearanceCardModelTest, PreviewDrawsTheGapAtAThird) {
    const QSizeF size(300, 110);
    const QList<QRectF> touching = GapPreview::tiles(size, 0);
    ASSERT_EQ(touching.size(), 3);
    EXPECT_EQ(touching[0], QRectF(0, 0, 150, 110));
    EXPECT_EQ(touching[1], QRectF(150, 0, 150, 55));
    EXPECT_EQ(touching[2], QRectF(150, 55, 150, 55));

    const qreal s = 32.0 / 3;
    const QList<QRectF> apart = GapPreview::tiles(size, 32);
    const double e = 1e-9;
    EXPECT_NEAR(apart[0].left(), s, e);
    EXPECT_NEAR(apart[0].top(), s, e);
    EXPECT_NEAR(apart[1].left() - apart[0].right(), s, e);
    EXPECT_NEAR(apart[2].top() - apart[1].bottom(), s, e);
    EXPECT_NEAR(size.width() - apart[1].right(), s, e);
    EXPECT_NEAR(size.height() - apart[2].bottom(), s, e);
    EXPECT_NEAR(apart[0].width(), apart[1].width(), e);
}

class AppearanceCardTest : public AppStateTest {
  protected:
    std::unique_ptr<AppearanceSettingsCard> card;
    Defaults& defaults() { return platform.defaults(); }

    AppearanceSettingsCard& makeCard() {
        card = std::make_unique<AppearanceSettingsCard>();
        card->resize(552, card->sizeHint().height());
        card->show();
        return *card;
    }
    void TearDown() override {
        card.reset();
        AppStateTest::TearDown();
    }
    QStringList checkedSwatches() const {
        QStringList out;
        for (const AccentSwatch* s : card->swatches())
            if (s->isChecked()) out.append(s->paletteID());
        return out;
    }
};

TEST_F(AppearanceCardTest, PickingASwatchStoresItAndMovesTheMark) {
    launchState();
    makeCard();
    EXPECT_EQ(card->title(), QStringLiteral("Apariencia"));
    EXPECT_FALSE(card->tint().has_value());
    EXPECT_EQ(checkedSwatches(), QStringList{QStringLiteral("quentar")});
    AccentSwatch* graphite = card->swatches().back();
    EXPECT_EQ(graphite->accessibleName(), QStringLiteral("Grafito"));
    EXPECT_EQ(graphite->toolTip(), QStringLiteral("Grafito"));

    QTest::mouseClick(graphite, Qt::LeftButton);
    EXPECT_EQ(defaults().value(QStringLiteral("accent")), QJsonValue(QStringLiteral("graphite")));
    EXPECT_EQ(Look::shared().accentID(), QStringLiteral("graphite"));
    EXPECT_EQ(checkedSwatches(), QStringList{QStringLiteral("graphite")});
    // A second click on the chosen one keeps it chosen.
    QTest::mouseClick(graphite, Qt::LeftButton);
    EXPECT_EQ(checkedSwatches(), QStringList{QStringLiteral("graphite")});

    Look::shared().setAccentID(QStringLiteral("plaid"));
    EXPECT_TRUE(checkedSwatches().isEmpty());
}

TEST_F(AppearanceCardTest, GlassSliderAndResetWriteTheLook) {
    launchState();
    makeCard();
    SettingSlider* slider = card->glassSlider();
    EXPECT_NEAR(slider->value(), 0.56, 0.001);
    EXPECT_TRUE(card->glassReset()->isHidden());

    // The slider's two ends are the range's.
    QTest::mouseClick(slider, Qt::LeftButton, {},
                      QPoint(slider->width() - 1, slider->height() / 2));
    EXPECT_DOUBLE_EQ(Look::shared().glass(), 0.92);
    EXPECT_EQ(defaults().value(QStringLiteral("glassOpacity")), QJsonValue(0.92));
    EXPECT_FALSE(card->glassReset()->isHidden());
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(0, slider->height() / 2));
    EXPECT_DOUBLE_EQ(Look::shared().glass(), 0.2);

    QTest::mouseClick(card->glassReset(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(Look::shared().glass(), 0.56);
    EXPECT_NEAR(slider->value(), 0.56, 0.001);
    EXPECT_TRUE(card->glassReset()->isHidden());

    // Set elsewhere: the card follows.
    Look::shared().setGlass(0.5605);
    EXPECT_TRUE(card->glassReset()->isHidden());
    Look::shared().setGlass(0.58);
    EXPECT_FALSE(card->glassReset()->isHidden());
}

// The slider moves in steps of 2 from 0 to 32; each step is stored at once
// and relabels the value; the engine lays the slots out again in the same
// turn (a window already within its few points of tolerance stays put, so
// the ends of the range show it).
TEST_F(AppearanceCardTest, GapSliderStepsByTwoAndTheWindowsFollow) {
    const std::int32_t editor = launch(QStringLiteral("com.example.editor"), QStringLiteral("a"));
    seed({{QStringLiteral("com.example.editor")}});
    launchState();
    advance(1);
    makeCard();
    SettingSlider* slider = card->gapSlider();
    EXPECT_EQ(card->gapValue()->text(), QStringLiteral("8 pt"));
    const Rect at8 = frameOf(editor);

    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(defaults().value(QStringLiteral("gap")), QJsonValue(10.0));
    EXPECT_EQ(card->gapValue()->text(), QStringLiteral("10 pt"));

    const struct {
        Qt::Key key;
        double stored;
        const char* label;
        double inset;  // how far the window moved in from the gap of 8
    } ends[] = {{Qt::Key_End, 32, "32 pt", 24}, {Qt::Key_Home, 0, "0 pt", -8}};
    for (const auto& e : ends) {
        QTest::keyClick(slider, e.key);
        EXPECT_EQ(defaults().value(QStringLiteral("gap")), QJsonValue(e.stored));
        EXPECT_EQ(card->gapValue()->text(), QString::fromUtf8(e.label));
        EXPECT_EQ(card->gapPreview()->accessibleName(),
                  QStringLiteral("Vista previa con %1 puntos de separación").arg(e.stored));
        advance(0);
        EXPECT_EQ(frameOf(editor), Rect(at8.x() + e.inset, at8.y() + e.inset,
                                        at8.width() - 2 * e.inset, at8.height() - 2 * e.inset))
            << e.label;
    }

    // A value stored by other means: labelled by its whole part, the slider
    // on the nearest step, nothing written back.
    defaults().set(Keys::gap, 7.9);
    advance(0);
    EXPECT_EQ(card->gapValue()->text(), QStringLiteral("7 pt"));
    EXPECT_EQ(slider->value(), 8);
    EXPECT_EQ(defaults().value(QStringLiteral("gap")), QJsonValue(7.9));
}

TEST_F(AppearanceCardTest, SwitchesStoreTheirKeysAndFollowThem) {
    launchState();
    makeCard();
    const QList<SettingSwitch*> switches = card->switches();
    const struct {
        const char* title;
        const char* key;
    } expected[] = {{"Borde en la ventana activa", "focusBorder"},
                    {"Abrir el cajón apoyando el mouse en el borde", "drawerEdge"},
                    {"Alt+Tab cambia de ventana", "altTab"},
                    {"Anillo para convertir al arrastrar archivos", "convertRing"}};
    ASSERT_EQ(switches.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].key);
        const QString key = QString::fromLatin1(expected[i].key);
        EXPECT_EQ(switches[i]->label()->title(), QString::fromUtf8(expected[i].title));
        EXPECT_TRUE(switches[i]->isOn()) << "on while never written";
        QTest::mouseClick(switches[i]->button(), Qt::LeftButton);
        EXPECT_EQ(defaults().value(key), QJsonValue(false));
        // Written elsewhere (the wrong type counts as the default).
        defaults().set(key, QJsonValue(QStringLiteral("sí")));
        advance(0);
        EXPECT_TRUE(switches[i]->isOn());
        defaults().set(key, false);
        advance(0);
        EXPECT_FALSE(switches[i]->isOn());
    }
}

TEST_F(AppearanceCardTest, AltTabSwitchTakesTheHotKeyAwayAndBack) {
    launchState();
    makeCard();
    auto registered = [&] { return desk.registeredHotKeys().count(Hotkey::switcherForwardId); };
    ASSERT_EQ(registered(), 1);
    SwitchButton* altTab = card->switches()[2]->button();
    QTest::mouseClick(altTab, Qt::LeftButton);
    advance(0);
    EXPECT_EQ(registered(), 0);
    QTest::mouseClick(altTab, Qt::LeftButton);
    advance(0);
    EXPECT_EQ(registered(), 1);
}

}  // namespace
}  // namespace ordivo::test
