// The clipboard card over a history on a temporary home: the switches and
// the rows they show, the paste permission, the Lumbra note, and the
// history's count with a confirmed clear.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "app/defaults_keys.h"
#include "clipboard/clip_history.h"
#include "clipboard/lumbra.h"
#include "platform/pasteboard.h"
#include "settings/clipboard_card.h"
#include "settings/settings_controls.h"
#include "settings_fixture.h"
#include "style/glass_button.h"

namespace ordivo::test {
namespace {

namespace ClipsModel = ClipboardCardModel;

// Pins the order in which the two flags decide: a missing credential gives the setup note whether
// or not the capturer runs, so the first two rows expect one text. With the credential present,
// running only chooses who handles the double copy, and the shortcut help is added to both texts.
TEST(ClipboardCardModel, TheLumbraNoteSaysWhatADoubleCopyDoesHere) {
    const QString keys = QStringLiteral(
        "Ctrl+Alt+B abre la zona para soltar archivos; Ctrl+S en el abanico guarda una carta.");
    const struct {
        bool configured, running;
        QString note;
    } cases[] = {
        {false, false,
         QStringLiteral("Falta la credencial de Lumbra en este equipo: se configura con "
                        "desktop/configurar.sh del repo de Lumbra.")},
        {false, true,
         QStringLiteral("Falta la credencial de Lumbra en este equipo: se configura con "
                        "desktop/configurar.sh del repo de Lumbra.")},
        {true, true,
         QStringLiteral("Ahora lo hace el capturador de Lumbra, que está abierto. Al cerrarlo, "
                        "Ordivo lo toma. ") +
             keys},
        {true, false,
         QStringLiteral("Copia dos veces seguidas y va a la bandeja de repaso de Lumbra. ") + keys},
    };
    // A failure prints both flags, which together name the row of the table that broke.
    for (const auto& c : cases)
        EXPECT_EQ(ClipsModel::lumbraNote(c.configured, c.running), c.note)
            << c.configured << c.running;
}

// Holds a history and the card over it, separate from the history the state has of its own. A test
// builds both through open(), which leaves it time to set the pasteboard's access or write the
// credentials first.
class ClipboardCardTest : public SettingsTest {
  protected:
    // Declared before the card, so that it outlives the card even when members are destroyed in
    // their default reverse order.
    std::unique_ptr<ClipHistory> history;
    std::unique_ptr<ClipboardCard> card;

    // The state has to exist before any test calls open(), which dereferences it to build the
    // card.
    void SetUp() override { launchState(); }
    // The card was built over references to the history and the state, so it goes first, then the
    // history, and the base class tears down the rest last.
    void TearDown() override {
        card.reset();
        history.reset();
        SettingsTest::TearDown();
    }
    // A history of `count` text clips, the first `pinned` of them pinned.
    void open(int count = 0, int pinned = 0) {
        // The index is written before the history is constructed, so the history starts out with
        // these clips. For example, open(5, 2) writes "clip 0" to "clip 4", dated 100 down to 96,
        // with clips 0 and 1 pinned.
        QJsonArray records;
        for (int i = 0; i < count; ++i) {
            Clip clip;
            clip.id = QUuid::createUuid();
            clip.text = QStringLiteral("clip %1").arg(i);
            clip.date = 100 - i;
            // The hash is taken from the kind and the text together, and the number in each text
            // keeps the clips from being duplicates of one another.
            clip.hash = ClipHistory::hash(QStringLiteral("text"), *clip.text);
            clip.pinned = i < pinned;
            records.append(clip.toJson());
        }
        const QString dir =
            QDir(platform.paths().appFolder()).filePath(QStringLiteral("clipboard"));
        // QFile creates no folders, so on a new home the open below would fail without this.
        QDir().mkpath(dir);
        QFile index(dir + QStringLiteral("/index.json"));
        EXPECT_TRUE(index.open(QIODevice::WriteOnly));
        // A count of 0 still writes a file, holding an empty array.
        index.write(QJsonDocument(records).toJson());
        // Closing flushes the buffered bytes, so the history built next reads the complete index.
        index.close();
        history = std::make_unique<ClipHistory>();
        card = std::make_unique<ClipboardCard>(*state, *history);
        card->resize(560, 600);
        card->show();
    }
    // Finds a button of the open confirmation by its visible text, or null if none has it. The
    // confirmation must be open, as it is dereferenced unchecked.
    QPushButton* confirmButton(const QString& text) const {
        for (QAbstractButton* b : card->confirmation()->buttons())
            if (b->text() == text) return qobject_cast<QPushButton*>(b);
        return nullptr;
    }
};

TEST_F(ClipboardCardTest, NothingWrittenShowsEveryRowWithItsDefault) {
    open();
    // No setting has been written, so these four switches can only be showing their defaults; the
    // title in the message tells which one is off.
    for (SettingSwitch* s :
         {card->historySwitch(), card->deckSwitch(), card->pasteSwitch(), card->lumbraSwitch()})
        EXPECT_TRUE(s->isOn()) << s->title().toStdString();
    // Every read allowed: no permission to ask for.
    EXPECT_FALSE(shown(card->permissionRow()));
    EXPECT_TRUE(shown(card->sensitivityRow()));
    EXPECT_EQ(card->sensitivity()->selection(), QVariant(QStringLiteral("medium")));
    // The test wrote no credentials and launched no capturer, hence both flags false.
    EXPECT_EQ(card->lumbraSwitch()->caption(), ClipsModel::lumbraNote(false, false));
    EXPECT_EQ(card->countLabel()->text(), QStringLiteral("0 en el historial"));
}

TEST_F(ClipboardCardTest, TheFanSwitchHidesTheSensitivityAndKeepsItsValue) {
    open();
    // Cells count from 0, so cell 2 is the third segment, stored as "high".
    press(card->sensitivity()->cell(2));
    EXPECT_EQ(platform.defaults().get(Keys::clipShakeSensitivity), QStringLiteral("high"));
    card->deckSwitch()->click();
    // Moves the clock by nothing and only lets the pending turn run, after which the card has
    // followed the setting.
    advance(0);
    EXPECT_FALSE(platform.defaults().get(Keys::clipDeck));
    EXPECT_FALSE(shown(card->sensitivityRow()));
    card->deckSwitch()->click();
    advance(0);
    EXPECT_TRUE(shown(card->sensitivityRow()));
    EXPECT_EQ(card->sensitivity()->selection(), QVariant(QStringLiteral("high")));
    // A value that is none of the three selects no segment.
    platform.defaults().set(Keys::clipShakeSensitivity, QStringLiteral("fuerte"));
    advance(0);
    EXPECT_FALSE(card->sensitivity()->model().selectedIndex().has_value());
}

// The history switch only writes its setting; the settings observer turns
// the history's recording off and on within the turn.
TEST_F(ClipboardCardTest, TheHistorySwitchReachesTheHistoryInOneTurn) {
    open();
    ClipHistory& shared = state->clipHistory();
    // The card from open() sits on the fixture's own history. The settings observer acts on the
    // state's history, so the card is rebuilt over that one to see the whole path from the switch
    // to the recording.
    card = std::make_unique<ClipboardCard>(*state, shared);
    ASSERT_TRUE(shared.recording());
    card->historySwitch()->click();
    // The setting is written at the click itself, while recording is checked only after the turn
    // has run.
    EXPECT_FALSE(platform.defaults().get(Keys::clipHistory));
    advance(0);
    EXPECT_FALSE(shared.recording());
    EXPECT_FALSE(shown(card->permissionRow()));
    // With the history off the card also stops its repeated reading of the permission, and turning
    // it on again has to restart it.
    EXPECT_FALSE(card->watchingPermission());
    card->historySwitch()->click();
    advance(0);
    EXPECT_TRUE(shared.recording());
    EXPECT_TRUE(card->watchingPermission());
}

TEST_F(ClipboardCardTest, ThePermissionRowIsReadAgainEverySecond) {
    // Set before open(), so the card's very first reading already finds the permission missing.
    desk.pasteboard.access = PasteboardAccess::Ask;
    open();
    EXPECT_EQ(card->permissionTitle()->text(),
              QStringLiteral("Pegar desde otras apps: falta permitir"));
    EXPECT_EQ(card->permissionIcon()->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_TRUE(shown(card->permissionCaption()));
    EXPECT_TRUE(shown(card->askButton()));

    desk.pasteboard.access = PasteboardAccess::AlwaysAllow;
    advance(1);
    EXPECT_EQ(card->permissionTitle()->text(),
              QStringLiteral("Pegar desde otras apps: Permitir siempre"));
    EXPECT_EQ(card->permissionIcon()->symbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_FALSE(shown(card->permissionCaption()));
    EXPECT_FALSE(shown(card->askButton()));

    // Default counts as missing just like an outright denial: having no explicit permission is not
    // the same as being granted one.
    for (PasteboardAccess missing :
         {PasteboardAccess::Default, PasteboardAccess::Ask, PasteboardAccess::AlwaysDeny})
        EXPECT_FALSE(ClipsModel::pasteGranted(missing));
}

// Where every read is allowed without asking (X11), the permission row has
// nothing to say; once a read is refused it shows, and stays to show the
// permission granted.
TEST_F(ClipboardCardTest, ThePermissionRowShowsOnceThePermissionIsMissing) {
    open();
    EXPECT_TRUE(card->historySwitch()->isOn());
    advance(3);
    EXPECT_FALSE(shown(card->permissionRow()));
    desk.pasteboard.access = PasteboardAccess::Ask;
    advance(1);
    EXPECT_TRUE(shown(card->permissionRow()));
    desk.pasteboard.access = PasteboardAccess::AlwaysAllow;
    advance(1);
    EXPECT_TRUE(shown(card->permissionRow()));
    EXPECT_EQ(card->permissionTitle()->text(),
              QStringLiteral("Pegar desde otras apps: Permitir siempre"));
}

TEST_F(ClipboardCardTest, AskingReadsTheClipboardAndRefreshesTheHistory) {
    desk.pasteboard.access = PasteboardAccess::Ask;
    open();
    // Makes the history notice the missing permission first; otherwise the false expected after
    // the press would prove nothing.
    history->refresh();
    ASSERT_TRUE(history->needsPastePermission());
    desk.pasteboard.access = PasteboardAccess::AlwaysAllow;
    // The test advances no second between the press and the checks, so the button has to bring the
    // change, not the card's periodic reading.
    press(card->askButton());
    EXPECT_FALSE(history->needsPastePermission());
    EXPECT_FALSE(shown(card->askButton()));
}

TEST_F(ClipboardCardTest, ClearingAsksFirstAndKeepsThePinnedClips) {
    open(5, 2);
    EXPECT_EQ(card->countLabel()->text(), QStringLiteral("5 en el historial"));
    press(card->clearButton());
    ASSERT_NE(card->confirmation(), nullptr);
    EXPECT_EQ(card->confirmation()->text(),
              QStringLiteral("¿Borrar el historial del portapapeles?"));
    card->confirmation()->reject();
    // A deferred delete waits for an event loop, which the test body does not run. Delivering it
    // here lets the closed box go before confirmation() is compared with null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(history->items().size(), 5);
    EXPECT_EQ(card->confirmation(), nullptr);

    // Enter goes to the button with the keyboard: "Cancelar".
    press(card->clearButton());
    // focusWidget() is null when no child has taken the focus. The key then goes to the box
    // itself, where a dialog passes Return to its default button.
    QWidget* keys = card->confirmation()->focusWidget();
    QTest::keyClick(keys ? keys : card->confirmation(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(history->items().size(), 5);
    EXPECT_EQ(card->confirmation(), nullptr);

    press(card->clearButton());
    QPushButton* erase = confirmButton(QStringLiteral("Borrar"));
    ASSERT_NE(erase, nullptr);
    erase->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Of the 5 clips, the 3 unpinned ones go and the 2 pinned ones stay.
    EXPECT_EQ(history->items().size(), 2);
    EXPECT_EQ(card->countLabel()->text(), QStringLiteral("2 en el historial"));
}

TEST_F(ClipboardCardTest, TheLumbraNoteFollowsCredentialsAndTheCapturer) {
    const QString env = Lumbra::credentialsPath();
    QDir().mkpath(QFileInfo(env).path());
    QFile file(env);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written before open(), so the first caption already counts the credential as configured.
    file.write("LUMBRA_URL=https://lumbra.example\nLUMBRA_ANON=a\nLUMBRA_TOKEN=t\n");
    file.close();
    open();
    EXPECT_EQ(card->lumbraSwitch()->caption(), ClipsModel::lumbraNote(true, false));
    launch(ClipsModel::lumbraCapturer());
    // Asks the card for a fresh reading at once, so the caption compared next takes in the
    // capturer launched just before.
    card->sync();
    EXPECT_EQ(card->lumbraSwitch()->caption(), ClipsModel::lumbraNote(true, true));
}

}  // namespace
}  // namespace ordivo::test
