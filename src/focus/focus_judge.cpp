/*
 * Decides whether the window in front fits the plan of a focus block: neutral, relevant, off, or a
 * question still to be asked. judge runs the cheap local rules first, then looks in the verdicts
 * the caller supplies under the text that key builds, and returns that same key when nothing is
 * known. Browser windows go by their page title, which pageTitle frees of the browser's own name;
 * other windows go by application name and id. label uses the same title to name a window briefly.
 * Nothing is stored here apart from constant tables, so remembering answers is up to the caller.
 */
#include "focus/focus_judge.h"

#include "platform/text_fold.h"

namespace ordivo::FocusJudge {

namespace {

// Spaces and tabs, not line breaks.
bool isBlank(QChar c) {
    // The Unicode space category takes in no-break spaces, but not the zero-width space, which
    // pageTitle removes separately.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start])) ++start;
    while (end > start && isBlank(text[end - 1])) --end;
    // For a text of blanks only, start has met end and the result is empty.
    return text.mid(start, end - start);
}

// Words this short ("Q3", "IA") match too many titles to say anything.
constexpr qsizetype kMinWordLength = 3;

// Characters as the user counts them: a letter beyond the 16-bit range is one.
qsizetype length(const QString& text) {
    return text.toUcs4().size();
}

// The whole text when the separator does not occur, so calls can be chained.
QString lastPiece(const QString& text, const QString& separator) {
    const qsizetype at = text.lastIndexOf(separator);
    return at < 0 ? text : text.mid(at + separator.size());
}

// What Linux browsers put after a page's title in their windows' titles,
// folded: their own names, and with `privateToo` their private windows' names.
bool isBrowserName(const QString& folded, bool privateToo) {
    // Compared with folded text as whole names; a new entry must be written in its folded form or
    // it never matches.
    static const QSet<QString> names{
        QStringLiteral("mozilla firefox"),
        QStringLiteral("firefox"),
        QStringLiteral("firefox esr"),
        QStringLiteral("firefox developer edition"),
        QStringLiteral("firefox nightly"),
        QStringLiteral("librewolf"),
        QStringLiteral("chromium"),
        QStringLiteral("google chrome"),
        QStringLiteral("google chrome beta"),
        QStringLiteral("google chrome dev"),
        QStringLiteral("brave"),
        QStringLiteral("microsoft edge"),
        QStringLiteral("vivaldi"),
        QStringLiteral("opera"),
        QStringLiteral("falkon"),
        QStringLiteral("web"),
    };
    if (names.contains(folded)) return true;
    // The looser search below would also hit a page title that merely mentions the browser, so
    // pageTitle asks for it only on the part after the last separator.
    if (!privateToo) return false;
    // Private windows: "Mozilla Firefox Private Browsing", "Navegación
    // privada de Mozilla Firefox" and the like, in any language.
    return folded.contains(QStringLiteral("mozilla firefox")) ||
           folded.contains(QStringLiteral("librewolf"));
}

}  // namespace

QString pageTitle(const FocusWindow& window) {
    static const QString separators[] = {QStringLiteral(" - "), QStringLiteral(" \u2014 "),
                                         QStringLiteral(" \u2013 ")};
    const QString app = TextFold::fold(window.app);
    auto folded = [](QString name) {
        // Some browsers hide a zero-width space inside their name.
        name.remove(QChar(0x200B));
        return trimBlanks(TextFold::fold(name));
    };
    auto isBrowser = [&](const QString& name, bool privateToo) {
        const QString text = folded(name);
        // The empty check comes first: a window without an application name has an empty `app`,
        // and an empty title would otherwise equal it.
        return !text.isEmpty() && (text == app || isBrowserName(text, privateToo));
    };
    // The browser's name alone shows no page.
    if (isBrowser(window.title, false)) return QString();
    // Finds the rightmost of the three kinds of dash. In "Inbox - Mail — Mozilla Firefox" the long
    // dash wins, the tail is a browser's name, and "Inbox - Mail" remains.
    qsizetype cut = -1;
    qsizetype after = 0;
    for (const QString& separator : separators) {
        const qsizetype at = window.title.lastIndexOf(separator);
        if (at > cut) {
            cut = at;
            after = at + separator.size();
        }
    }
    // A tail that is no browser name belongs to the page, so "Recipes - Soups" is returned whole.
    if (cut < 0 || !isBrowser(window.title.mid(after), true)) return window.title;
    return window.title.left(cut);
}

// Matched exactly against the window's bundle, upper and lower case included. An id in this list
// switches its windows to judging by title and to one key per page.
const QSet<QString>& browsers() {
    static const QSet<QString> ids{
        // Ids as applications elsewhere name themselves, the simulated
        // desktop among them; several are the browsers' Flatpak ids too.
        QStringLiteral("com.apple.Safari"),
        QStringLiteral("com.google.Chrome"),
        QStringLiteral("com.tarvo.browser"),
        QStringLiteral("company.thebrowser.Browser"),
        QStringLiteral("company.thebrowser.dia"),
        QStringLiteral("org.mozilla.firefox"),
        QStringLiteral("com.microsoft.edgemac"),
        QStringLiteral("com.brave.Browser"),
        QStringLiteral("com.vivaldi.Vivaldi"),
        QStringLiteral("com.operasoftware.Opera"),
        // The desktop entries of the Linux builds, packages and Flatpaks.
        QStringLiteral("firefox"),
        QStringLiteral("firefox-esr"),
        QStringLiteral("firefox_firefox"),
        QStringLiteral("google-chrome"),
        QStringLiteral("google-chrome-beta"),
        QStringLiteral("google-chrome-unstable"),
        QStringLiteral("chromium"),
        QStringLiteral("chromium-browser"),
        QStringLiteral("chromium_chromium"),
        QStringLiteral("org.chromium.Chromium"),
        QStringLiteral("microsoft-edge"),
        QStringLiteral("microsoft-edge-beta"),
        QStringLiteral("microsoft-edge-dev"),
        QStringLiteral("com.microsoft.Edge"),
        QStringLiteral("brave-browser"),
        QStringLiteral("brave-browser-beta"),
        QStringLiteral("brave-browser-nightly"),
        QStringLiteral("vivaldi-stable"),
        QStringLiteral("vivaldi-snapshot"),
        QStringLiteral("opera"),
        QStringLiteral("opera-beta"),
        QStringLiteral("opera-developer"),
        QStringLiteral("com.opera.Opera"),
        QStringLiteral("org.gnome.Epiphany"),
        QStringLiteral("org.kde.falkon"),
        QStringLiteral("librewolf"),
        QStringLiteral("io.gitlab.librewolf-community"),
    };
    return ids;
}

// Also exact ids. judge tests this set before anything else, so an entry here outranks the plan
// and a stored verdict.
const QSet<QString>& neutral() {
    static const QSet<QString> ids{
        // This application's own panels.
        QStringLiteral("com.quentar.ordivo"),
        // File managers.
        QStringLiteral("org.gnome.Nautilus"),
        QStringLiteral("nautilus"),
        QStringLiteral("nemo"),
        QStringLiteral("thunar"),
        QStringLiteral("org.xfce.thunar"),
        QStringLiteral("caja"),
        QStringLiteral("caja-browser"),
        QStringLiteral("pcmanfm"),
        QStringLiteral("pcmanfm-qt"),
        QStringLiteral("org.kde.dolphin"),
        QStringLiteral("io.elementary.files"),
        // Panels, docks and the desktop's own window.
        QStringLiteral("plank"),
        QStringLiteral("xfce4-panel"),
        QStringLiteral("xfdesktop"),
        QStringLiteral("mate-panel"),
        QStringLiteral("lxqt-panel"),
        QStringLiteral("tint2"),
        QStringLiteral("org.kde.plasmashell"),
        // Launchers.
        QStringLiteral("org.kde.krunner"),
        QStringLiteral("rofi"),
        QStringLiteral("ulauncher"),
        QStringLiteral("albert"),
        QStringLiteral("xfce4-appfinder"),
        // Notifications and tray.
        QStringLiteral("xfce4-notifyd"),
        QStringLiteral("dunst"),
        QStringLiteral("notification-daemon"),
        QStringLiteral("mate-notification-daemon"),
        QStringLiteral("stalonetray"),
        // Lock screens and screen savers.
        QStringLiteral("xscreensaver"),
        QStringLiteral("light-locker"),
        QStringLiteral("xfce4-screensaver"),
        QStringLiteral("mate-screensaver"),
        QStringLiteral("cinnamon-screensaver"),
    };
    return ids;
}

// Matches in either direction, so a plan entry "Code" finds "Visual Studio Code" and the long
// entry finds the short name.
bool isPlanApp(const QString& name, const FocusPlan& plan) {
    const QString folded = TextFold::fold(name);
    if (folded.isEmpty()) return false;
    for (const QString& app : plan.apps) {
        const QString entry = TextFold::fold(app);
        // Every text contains the empty one, so a blank entry would make all applications part of
        // the plan.
        if (entry.isEmpty()) continue;
        if (folded.contains(entry) || entry.contains(folded)) return true;
    }
    return false;
}

// Two pages in one browser get separate keys, while another application has one key for all its
// windows. The name serves only when there is no id. Verdicts are looked up by this exact text, so
// a change to its form makes those kept under the old form unreachable.
QString key(const FocusWindow& window) {
    if (browsers().contains(window.bundle)) {
        return window.bundle + QLatin1Char('|') + TextFold::fold(pageTitle(window));
    }
    if (!window.bundle.isEmpty()) return window.bundle;
    return TextFold::fold(window.app);
}

FocusVerdict judge(const FocusWindow& window, const FocusPlan& plan,
                   const QHash<QString, bool>& verdicts) {
    if (neutral().contains(window.bundle)) return FocusVerdict::neutral();
    if (browsers().contains(window.bundle)) {
        const QString title = TextFold::fold(pageTitle(window));
        // A browser with no page to show, such as one whose title is just its name, gives nothing
        // to judge and raises no question.
        if (trimBlanks(title).isEmpty()) return FocusVerdict::neutral();
        if (title == TextFold::fold(window.app)) return FocusVerdict::neutral();
        for (const QString& word : plan.words) {
            const QString folded = TextFold::fold(word);
            // Looks for the word anywhere in the title, inside longer words too: "plan" also
            // matches "planet". The length is taken after folding, and one match is enough.
            if (length(folded) >= kMinWordLength && title.contains(folded)) {
                return FocusVerdict::relevant();
            }
        }
        // A browser among the plan's applications does not make every tab
        // relevant: tabs are judged by their titles alone.
    } else if (isPlanApp(window.app, plan)) {
        return FocusVerdict::relevant();
    }
    // Reached by browser pages that hold no plan word and by applications outside the plan. An
    // earlier answer settles them, true for relevant and false for off.
    const QString windowKey = key(window);
    const auto known = verdicts.constFind(windowKey);
    if (known != verdicts.constEnd()) {
        return *known ? FocusVerdict::relevant() : FocusVerdict::off();
    }
    // Carries the key along so that the answer can be filed where the next lookup will find it.
    return FocusVerdict::ask(windowKey);
}

QString label(const FocusWindow& window) {
    if (browsers().contains(window.bundle)) {
        // Keeps what follows the last dot, then what follows the last hyphen in that: "News ·
        // Madrid - El Diario" gives "Madrid - El Diario", then "El Diario". Sites often put their
        // name there.
        const QString piece =
            lastPiece(lastPiece(pageTitle(window), QStringLiteral(" · ")), QStringLiteral(" - "));
        QString host = trimBlanks(piece);
        host.remove(QStringLiteral("www."));
        // A title that is empty or ends in a separator leaves nothing here, and the application's
        // name is used instead.
        if (!host.isEmpty()) return host;
    }
    return window.app;
}

}  // namespace ordivo::FocusJudge
