/*
 * Checks how a window is sorted into relevant, neutral, off or ask against the plan of a focus
 * block. A browser tab is judged by its page title, any other window by its application. When
 * neither the fixed rules nor the plan settle it, the verdict is ask and carries a key; an answer
 * stored in the hash under that key decides the next time the same window is judged. Text is
 * compared folded, without regard to case or accents, while application ids are compared exactly.
 */
#include "focus/focus_judge.h"

#include <gtest/gtest.h>

using namespace ordivo;

namespace {

const QString kFirefox = QStringLiteral("firefox-esr");

FocusWindow window(const char* app, const QString& bundle, const char* title = "") {
    return {QString::fromUtf8(app), bundle, QString::fromUtf8(title)};
}

// A browser window whose shown name differs from its id: the id marks it as a browser and starts
// its key, while the name serves as its label when the title gives none.
FocusWindow tab(const char* title) {
    return window("Firefox ESR", kFirefox, title);
}

FocusPlan plan(const QStringList& apps, const QStringList& words) {
    FocusPlan p;
    p.task = QStringLiteral("Informe trimestral");
    p.apps = apps;
    p.words = words;
    return p;
}

}  // namespace

namespace ordivo {
// Verdicts as "ask(key)" in failure messages.
void PrintTo(const FocusVerdict& v, std::ostream* out) {
    // Indexed by the value of v.kind, so the names must stay in the order of the Kind enumerators.
    // The function has to live in namespace ordivo, where GoogleTest finds it through its
    // argument's type.
    const char* kinds[] = {"relevant", "neutral", "off", "ask"};
    *out << kinds[int(v.kind)] << "(" << v.key.toStdString() << ")";
}
}  // namespace ordivo

TEST(FocusJudge, TheRulesInTheirOrder) {
    // Several entries are traps. The empty application name and the blank word would be found in
    // any text, "Q3" is under three letters, "cafe" lacks the accent its title has, and "Firefox
    // ESR" is a browser, whose listing must not clear its tabs.
    const FocusPlan p = plan({QStringLiteral("Code"), QStringLiteral("Mail app"),
                              QStringLiteral("Firefox ESR"), QString()},
                             {QStringLiteral("informe"), QStringLiteral("Q3"),
                              QStringLiteral("cafe"), QStringLiteral("  ")});
    // With nothing stored, a window that the rules leave open has to come out as ask, which
    // exposes its key.
    const QHash<QString, bool> none;
    using V = FocusVerdict;
    // The first case sets the order: its name and title both match the plan, yet the file
    // manager's id wins and it is neutral. Keys take three forms: a tab has its id, a bar and the
    // folded title, with the trailing blank of "Noticias " kept; another application has its id
    // unchanged; one without an id has its folded name, so "Éditeur" becomes "editeur".
    const struct {
        const char* name;
        FocusWindow window;
        FocusVerdict verdict;
    } cases[] = {
        {"a file manager, whatever the plan says",
         window("Code", QStringLiteral("org.gnome.Nautilus"), "informe"), V::neutral()},
        {"the coach's own panels", window("Ordivo", QStringLiteral("com.quentar.ordivo")),
         V::neutral()},
        {"an empty tab title", tab(""), V::neutral()},
        {"a tab title of blanks", tab(" \t\u00A0 "), V::neutral()},
        {"a title that is the browser's name", tab("FIREFOX ÉSR"), V::neutral()},
        {"a plan word, folded", tab("Borrador del Informe - Docs"), V::relevant()},
        {"a word without its accent", tab("Café con leche"), V::relevant()},
        {"a word shorter than three is skipped", tab("Q3 results"),
         V::ask(kFirefox + QStringLiteral("|q3 results"))},
        {"a listed browser does not make its tabs relevant", tab("Noticias "),
         V::ask(kFirefox + QStringLiteral("|noticias "))},
        {"the name contains the plan app", window("Visual Studio Code", QStringLiteral("code")),
         V::relevant()},
        {"the plan app contains the name", window("Mail", QStringLiteral("mail")), V::relevant()},
        {"an application without an id", window("Éditeur", QString()),
         V::ask(QStringLiteral("editeur"))},
        {"a terminal is judged like any other application",
         window("Terminal", QStringLiteral("org.gnome.Terminal")),
         V::ask(QStringLiteral("org.gnome.Terminal"))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FocusJudge::judge(c.window, p, none), c.verdict) << c.name;
}

TEST(FocusJudge, KnownVerdictsDecideUnderTheWindowKey) {
    const FocusPlan p = plan({}, {QStringLiteral("informe")});
    // The keys are those an ask verdict would carry: false gives off and true gives relevant. The
    // tab titles are stored folded, so "YouTube" finds "youtube".
    const QHash<QString, bool> verdicts{
        {QStringLiteral("org.gnome.Terminal"), false},
        {kFirefox + QStringLiteral("|youtube"), false},
        {kFirefox + QStringLiteral("|wikipedia"), true},
    };
    // Every window of an application shares its verdict.
    EXPECT_EQ(FocusJudge::judge(window("Terminal", QStringLiteral("org.gnome.Terminal"), "a"), p,
                                verdicts),
              FocusVerdict::off());
    EXPECT_EQ(FocusJudge::judge(window("Terminal", QStringLiteral("org.gnome.Terminal"), "b"), p,
                                verdicts),
              FocusVerdict::off());
    // Each tab title has its own.
    EXPECT_EQ(FocusJudge::judge(tab("YouTube"), p, verdicts), FocusVerdict::off());
    EXPECT_EQ(FocusJudge::judge(tab("Wikipedia"), p, verdicts), FocusVerdict::relevant());
    // The lookup needs the whole key: "youtube music" is not covered by the answer stored for
    // "youtube".
    EXPECT_EQ(FocusJudge::judge(tab("YouTube Music"), p, verdicts).kind, FocusVerdict::Kind::ask);
    // A plan word still wins over a stored "off".
    EXPECT_EQ(FocusJudge::judge(tab("informe youtube"), p,
                                {{kFirefox + QStringLiteral("|informe youtube"), false}}),
              FocusVerdict::relevant());
}

TEST(FocusJudge, PlanAppsMatchFoldedEitherWay) {
    // Containment counts in both directions: "Writer" lies within the planned name, and the
    // planned name lies within "LIBREOFFICE WRITER (2)".
    const FocusPlan p = plan({QString(), QStringLiteral("LibreOffice Writer")}, {});
    EXPECT_TRUE(FocusJudge::isPlanApp(QStringLiteral("libreoffice writer"), p));
    EXPECT_TRUE(FocusJudge::isPlanApp(QStringLiteral("Writer"), p));
    EXPECT_TRUE(FocusJudge::isPlanApp(QStringLiteral("LIBREOFFICE WRITER (2)"), p));
    EXPECT_FALSE(FocusJudge::isPlanApp(QStringLiteral("Calc"), p));
    // An empty name matches nothing, though every text contains it.
    EXPECT_FALSE(FocusJudge::isPlanApp(QString(), p));
    // A lone combining accent has no text left once accents are folded away, so it must be treated
    // as an empty name.
    EXPECT_FALSE(FocusJudge::isPlanApp(QStringLiteral("\u0301"), p));
}

TEST(FocusJudge, LabelsNameTheSiteOfATabOrTheApplication) {
    const struct {
        FocusWindow window;
        const char* label;
    } cases[] = {
        {tab("Inicio · www.youtube.com"), "youtube.com"},
        {tab("Mi tablero - Trello"), "Trello"},
        {tab("a - b · c - d"), "d"},
        {tab("Página · "), "Firefox ESR"},
        {tab("  www.  "), "Firefox ESR"},
        {tab(""), "Firefox ESR"},
        {window("Slack", QStringLiteral("com.slack.Slack"), "General · www.slack.com"), "Slack"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FocusJudge::label(c.window), QString::fromUtf8(c.label))
            << c.window.title.toStdString();
    }
}

// Linux browsers put their own name after the page's title: the page is
// judged, keyed and labelled, never the browser.
TEST(FocusJudge, BrowsersOwnNamesAreLeftOutOfTheirTitles) {
    // Both words occur in browser names, so a name left in the title would turn an expected ask
    // into relevant.
    const FocusPlan p = plan({}, {QStringLiteral("chromium"), QStringLiteral("mozilla")});
    using V = FocusVerdict;
    // The browser's name may follow a hyphen, an en dash or an em dash, may be longer than the
    // application's own name, as in the private window, and in one title hides a zero-width space.
    // The label is then taken from what remains: "Mi tablero - Trello - Chromium" leaves "Mi
    // tablero - Trello", labelled "Trello".
    const struct {
        FocusWindow window;
        const char* page;
        const char* label;
        FocusVerdict verdict;
    } cases[] = {
        {window("Chromium", QStringLiteral("chromium"), "Mi tablero - Trello - Chromium"),
         "Mi tablero - Trello", "Trello", V::ask(QStringLiteral("chromium|mi tablero - trello"))},
        {window("Firefox ESR", kFirefox, "Inicio - YouTube — Mozilla Firefox"), "Inicio - YouTube",
         "YouTube", V::ask(kFirefox + QStringLiteral("|inicio - youtube"))},
        {window("Firefox", QStringLiteral("firefox"),
                "Noticias — Navegación privada de Mozilla Firefox"),
         "Noticias", "Noticias", V::ask(QStringLiteral("firefox|noticias"))},
        {window("Google Chrome", QStringLiteral("google-chrome"), "Correo - Google Chrome"),
         "Correo", "Correo", V::ask(QStringLiteral("google-chrome|correo"))},
        {window("Microsoft Edge", QStringLiteral("microsoft-edge"), "Bandeja - Microsoft​ Edge"),
         "Bandeja", "Bandeja", V::ask(QStringLiteral("microsoft-edge|bandeja"))},
        {window("Brave", QStringLiteral("brave-browser"), "Foro – Brave"), "Foro", "Foro",
         V::ask(QStringLiteral("brave-browser|foro"))},
        // A window showing no page is the browser alone.
        {window("Chromium", QStringLiteral("chromium"), "Chromium"), "", "Chromium", V::neutral()},
        {window("Firefox ESR", kFirefox, "Mozilla Firefox"), "", "Firefox ESR", V::neutral()},
        // The browser's name elsewhere in the title belongs to the page.
        {window("Brave", QStringLiteral("brave-browser"), "Brave - Wikipedia"), "Brave - Wikipedia",
         "Wikipedia", V::ask(QStringLiteral("brave-browser|brave - wikipedia"))},
    };
    for (const auto& c : cases) {
        const std::string title = c.window.title.toStdString();
        EXPECT_EQ(FocusJudge::pageTitle(c.window), QString::fromUtf8(c.page)) << title;
        EXPECT_EQ(FocusJudge::label(c.window), QString::fromUtf8(c.label)) << title;
        EXPECT_EQ(FocusJudge::judge(c.window, p, {}), c.verdict) << title;
    }
}

TEST(FocusJudge, TheSetsHoldTheLinuxIdsOfBrowsersAndFileManagers) {
    for (const char* id :
         {"firefox", "firefox-esr", "org.mozilla.firefox", "google-chrome", "chromium",
          "com.tarvo.browser", "brave-browser", "vivaldi-stable", "microsoft-edge", "opera"}) {
        EXPECT_TRUE(FocusJudge::browsers().contains(QString::fromLatin1(id))) << id;
    }
    for (const char* id : {"org.gnome.Nautilus", "nemo", "thunar", "org.kde.dolphin", "pcmanfm",
                           "caja", "com.quentar.ordivo"}) {
        EXPECT_TRUE(FocusJudge::neutral().contains(QString::fromLatin1(id))) << id;
    }
    // Exact ids: case matters.
    EXPECT_FALSE(FocusJudge::browsers().contains(QStringLiteral("Firefox")));
}
