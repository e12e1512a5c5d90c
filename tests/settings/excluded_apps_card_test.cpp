/*
 * Runs the excluded applications card, and the functions that list and name its candidates,
 * against a simulated desktop where applications are installed and launched. Choosing a menu item
 * adds an identifier to the application state and its stored setting, which gives the card a row;
 * that row's button takes it out again and returns the application to the menu if it is running.
 * The menu is filled on request, so the helpers fill it before reading it. The state must be
 * launched before the card is built over it, and the card is destroyed first.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>

#include "app/app_state_fixture.h"
#include "settings/excluded_apps_card.h"

namespace ordivo::test {
namespace {

using ExcludedApps::Candidate;

class ExcludedAppsTest : public AppStateTest {
  protected:
    // An application installed as "<name>.app" and running.
    std::int32_t run(const QString& bundle, const QString& name,
                     ActivationPolicy policy = ActivationPolicy::Regular) {
        // Installs first and launches the same identity after, so the name can be looked up from
        // the bundle: "Alfa" is placed at /opt/apps/Alfa.app. The policy applies to the running
        // process only.
        sim::InstalledApp installed;
        installed.app.bundleIdentifier = bundle;
        installed.app.name = name;
        installed.app.bundleLocation = QStringLiteral("/opt/apps/%1.app").arg(name);
        desk.install(installed);
        sim::AppSetup setup = installed.app;
        setup.policy = policy;
        return desk.launch(setup);
    }

    QStringList menuItems() {
        card->fillMenu();
        QStringList out;
        for (const QAction* item : card->addMenu()->actions()) out.append(item->text());
        return out;
    }
    // Compares with the text as the menu stores it, where an ampersand is doubled, and gives null
    // when nothing matches.
    QAction* menuItem(const QString& name) {
        card->fillMenu();
        for (QAction* item : card->addMenu()->actions()) {
            if (item->text() == name) return item;
        }
        return nullptr;
    }
    // The row must exist, since at() does not accept an index out of range.
    QAbstractButton* removeButton(int row) {
        return card->rowWidgets().at(row)->findChild<QAbstractButton*>();
    }

    void TearDown() override {
        card.reset();
        AppStateTest::TearDown();
    }

    std::unique_ptr<ExcludedAppsCard> card;
};

TEST_F(ExcludedAppsTest, OffersRegularOpenAppsByNameOnly) {
    run(QStringLiteral("org.zeta"), QStringLiteral("zeta"));
    const std::int32_t alfa = run(QStringLiteral("org.alfa"), QStringLiteral("Alfa"));
    run(QStringLiteral("org.beta"), QStringLiteral("beta"));
    // A second process of the same application is offered once.
    sim::AppSetup again = *desk.appSetup(alfa);
    // The copied setup carries the first process's pid, which the second one cannot share.
    again.pid = 0;
    desk.launch(again);
    // Names that compare equal keep the system's order.
    run(QStringLiteral("org.beta.two"), QStringLiteral("Beta"));
    run(QStringLiteral("org.tray"), QStringLiteral("Tray"), ActivationPolicy::Accessory);
    run(QStringLiteral("org.daemon"), QStringLiteral("Daemon"), ActivationPolicy::Prohibited);
    run(kGhosttyBundleID, QStringLiteral("Ghostty"));
    run(QStringLiteral("org.gone"), QStringLiteral("Gone"));
    // Without a bundle identifier there is nothing to put in the excluded list, so this one is not
    // offered.
    sim::AppSetup anonymous;
    anonymous.name = QStringLiteral("Sin id");
    desk.launch(anonymous);
    // This process, even where it shows in the dock.
    desk.appSetup(desk.ownPid())->policy = ActivationPolicy::Regular;

    // Sorting ignores case: "beta" and "Beta" tie and stay in launch order, where a case-sensitive
    // sort would put "Beta" first. The argument is the list already excluded, which is why "Gone"
    // is absent.
    EXPECT_EQ(ExcludedApps::candidates({QStringLiteral("org.gone")}),
              (QList<Candidate>{{QStringLiteral("org.alfa"), QStringLiteral("Alfa")},
                                {QStringLiteral("org.beta"), QStringLiteral("beta")},
                                {QStringLiteral("org.beta.two"), QStringLiteral("Beta")},
                                {QStringLiteral("org.zeta"), QStringLiteral("zeta")}}));
}

TEST_F(ExcludedAppsTest, ANameIsTheInstalledAppsWithoutAppOrElseTheIdentifier) {
    sim::InstalledApp installed;
    installed.app.bundleIdentifier = QStringLiteral("org.x");
    // Both endings go, not just the last, and no name is set, so the result can only come from the
    // location.
    installed.app.bundleLocation = QStringLiteral("/opt/Editor.app.app");
    desk.install(installed);
    EXPECT_EQ(ExcludedApps::displayName(QStringLiteral("org.x")), QStringLiteral("Editor"));
    EXPECT_EQ(ExcludedApps::displayName(QStringLiteral("org.deleted")),
              QStringLiteral("org.deleted"));
}

TEST_F(ExcludedAppsTest, ExcludingMovesAnAppFromTheMenuToTheEndOfTheListAndBack) {
    run(QStringLiteral("org.alfa"), QStringLiteral("Alfa"));
    run(QStringLiteral("org.beta"), QStringLiteral("Beta"));
    run(QStringLiteral("org.pb"), QStringLiteral("Pan & Boli"));
    launchState();
    state->setExcludedApps({QStringLiteral("org.deleted")});
    card = std::make_unique<ExcludedAppsCard>(*state);
    ASSERT_EQ(card->rowWidgets().size(), 1);
    EXPECT_EQ(menuItems(), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta"),
                                        QStringLiteral("Pan && Boli")}))
        << "an ampersand shows as itself";

    menuItem(QStringLiteral("Beta"))->trigger();
    EXPECT_EQ(state->excludedApps(),
              (QStringList{QStringLiteral("org.deleted"), QStringLiteral("org.beta")}));
    // The change has to reach the stored setting too, not just the state in memory.
    EXPECT_EQ(platform.defaults().get(Keys::excludedApps), state->excludedApps());
    ASSERT_EQ(card->rowWidgets().size(), 2);
    QStringList names;
    for (const QLabel* label : card->rowWidgets().at(1)->findChildren<QLabel*>())
        names.append(label->text());
    EXPECT_TRUE(names.contains(QStringLiteral("Beta")));
    EXPECT_EQ(removeButton(1)->accessibleName(), QStringLiteral("Quitar Beta de la lista"));
    EXPECT_EQ(removeButton(1)->toolTip(), QStringLiteral("Volver a acomodarla"));
    EXPECT_EQ(menuItems(), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Pan && Boli")}));

    // A deleted application shows by its identifier and can still go.
    EXPECT_EQ(removeButton(0)->accessibleName(), QStringLiteral("Quitar org.deleted de la lista"));
    // After the first click the Beta row moves up to index 0, so the same index removes both rows,
    // each through a button looked up anew.
    removeButton(0)->click();
    removeButton(0)->click();
    EXPECT_TRUE(state->excludedApps().isEmpty());
    EXPECT_TRUE(card->rowWidgets().isEmpty());
    EXPECT_EQ(menuItems(), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta"),
                                        QStringLiteral("Pan && Boli")}));
}

TEST_F(ExcludedAppsTest, AnAppStartedWhileTheCardIsOpenIsOfferedAtTheNextLook) {
    launchState();
    card = std::make_unique<ExcludedAppsCard>(*state);
    EXPECT_TRUE(menuItems().isEmpty());
    // Launched after the card was built, so it can only appear if filling the menu reads the
    // running applications again.
    run(QStringLiteral("org.nueva"), QStringLiteral("Nueva"));
    EXPECT_EQ(menuItems(), QStringList{QStringLiteral("Nueva")});
}

}  // namespace
}  // namespace ordivo::test
