// The notes companion beside a terminal that has the keyboard: opening a
// note, new or from the list, gives the keyboard to its editor, so what is
// typed next lands in the note and never in the terminal.
#include <xcb/xtest.h>

#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "app/panels/floating_panel.h"
#include "companions/notes/note_editor.h"
#include "companions/notes/notes_store.h"
#include "companions/notes/notes_view.h"
#include "companions/notes/page_slide.h"
#include "platform/x11/x11_keymap.h"
#include "style/glass_button.h"
#include "x11_support.h"

namespace ordivo::x11test {
namespace {

using x11::positionalKeycode;

// The terminal's shell waits for one line and puts it in the window's title.
const QString kNotesTerminalScript = QStringLiteral(
    "printf '\\033]2;listo\\007'; IFS= read -r line; printf '\\033]2;leido:%s\\007' \"$line\"; "
    "sleep 120");

// Runs an xterm and a notes panel on one display and feeds both from faked server input, so the
// real keyboard focus decides where the letters go. The terminal's title is the witness: it stays
// "listo" until its shell has read a whole line.
class NotesKeyboardX11Test : public X11Test {
  protected:
    void SetUp() override {
        if (qEnvironmentVariable("ORDIVO_TEST_WM") == QLatin1String("fluxbox")) {
            GTEST_SKIP() << "fluxbox may pass the focus on after we take it";
        }
        // An ASSERT inside a helper only returns from that helper; this wrapper makes its failure
        // stop the caller too.
        ASSERT_NO_FATAL_FAILURE(startPlatform());
        terminal = TestClient::startProgram(
            QStringLiteral("xterm"),
            {QStringLiteral("-geometry"), QStringLiteral("80x10+40+40"), QStringLiteral("-e"),
             QStringLiteral("sh"), QStringLiteral("-c"), kNotesTerminalScript});
        ASSERT_NE(terminal, nullptr) << "xterm did not start (scripts/setup.sh installs it)";
        // The assignment is meant: windowTitled gives 0 until the title appears, which keeps the
        // wait going. The shell prints "listo" just before it reads, so finding it also shows that
        // the script is running.
        ASSERT_TRUE(waitUntil([&] { return (window = windowTitled(QStringLiteral("listo"))); }))
            << "the terminal's shell never set its title";
        store = std::make_unique<NotesStore>(root.path());
        panel = std::make_unique<FloatingPanel>(Rect(700, 100, 320, 480), QStringLiteral("Notas"),
                                                FloatingPanel::normalLevel,
                                                FloatingPanel::thisDesktopBehavior);
        // The companion's glass fills the panel; this bare view does not, so
        // the window is not cut to what it paints.
        panel->setFillsFrame(true);
        view = new NotesView(*store, root.path());
        panel->setContentView(new FirstMouseHostingView(view));
        panel->orderFrontRegardless();
        const auto p = std::uint32_t(panel->winId());
        ASSERT_TRUE(waitUntil(
            [&] { return x.cardinals(x.root(), "_NET_CLIENT_LIST_STACKING").contains(p); }));
    }
    // Also runs after a skipped or failed SetUp, when these pointers may still be null. The panel
    // goes before the store because its view was built on that store.
    void TearDown() override {
        panel.reset();
        store.reset();
        terminal.reset();
        X11Test::TearDown();
    }

    // The coordinates matter for motion alone, where detail 0 means an absolute position. Keys and
    // buttons act wherever the focus or the pointer already is.
    void fake(std::uint8_t type, std::uint8_t detail, int px = 0, int py = 0) {
        xcb_test_fake_input(x.raw(), type, detail, XCB_CURRENT_TIME, x.root(), std::int16_t(px),
                            std::int16_t(py), 0);
        x.sync();
    }
    // A click as a user makes it: the pointer comes, is seen, presses, lets go.
    void click(QWidget* widget) {
        const QPoint centre = widget->mapToGlobal(widget->rect().center());
        fake(XCB_MOTION_NOTIFY, 0, centre.x(), centre.y());
        // Qt must have handled the pointer's arrival before the press is sent, or the press could
        // come ahead of it.
        ASSERT_TRUE(waitUntil([&] { return widget->underMouse(); }))
            << "the pointer never reached " << widget->metaObject()->className() << " at "
            << centre.x() << "," << centre.y();
        fake(XCB_BUTTON_PRESS, 1);
        fake(XCB_BUTTON_RELEASE, 1);
    }
    // Types lower-case letters, then Return.
    void typeLine(const char* letters) {
        // The platform's key codes of the letters a to z.
        static constexpr int codes[] = {0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,
                                        45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};
        // The keycode is dereferenced unchecked, so each code passed here must have a key on the
        // platform.
        auto tap = [&](int code) {
            fake(XCB_KEY_PRESS, *positionalKeycode(code));
            fake(XCB_KEY_RELEASE, *positionalKeycode(code));
        };
        // Only a to z may be passed, as any other character would index outside the table. For
        // "hola" the indexes 7, 14, 11 and 0 give the codes 4, 31, 37 and 0.
        for (const char* c = letters; *c; ++c) tap(codes[*c - 'a']);
        // Return ends the shell's read, so a line that went astray shows up in the terminal's
        // title.
        tap(keys::kReturn);
    }
    void activateTerminal() {
        x.activate(window);
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == window; }));
    }
    std::uint32_t activeWindow() { return x.cardinals(x.root(), "_NET_ACTIVE_WINDOW").value(0); }
    QString title(std::uint32_t w) {
        // The reply is allocated with malloc by xcb, hence std::free. The length 1024 counts
        // 32-bit units, so up to 4096 bytes are read. The value has no terminating zero and needs
        // its explicit length.
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(x.raw(),
                                   xcb_get_property(x.raw(), 0, w, x.atom("WM_NAME"),
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                   nullptr),
            &std::free);
        if (!reply) return {};
        return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                 xcb_get_property_value_length(reply.get()));
    }
    // Returns the first match, or 0, which is no window's id.
    std::uint32_t windowTitled(const QString& wanted) {
        for (std::uint32_t w : x.cardinals(x.root(), "_NET_CLIENT_LIST"))
            if (title(w) == wanted) return w;
        return 0;
    }
    QString editorText() {
        return view->editor() ? view->editor()->textEdit()->toPlainText() : QString();
    }

    // Declared before the store and the panel, so it is destroyed after them and the directory
    // outlives both.
    QTemporaryDir root;
    std::unique_ptr<TestClient> terminal;
    std::uint32_t window = 0;
    std::unique_ptr<NotesStore> store;
    std::unique_ptr<FloatingPanel> panel;
    NotesView* view = nullptr;
};

TEST_F(NotesKeyboardX11Test, OpeningANoteGivesItsEditorTheKeyboard) {
    const struct {
        const char* way;
        const char* typed;
    } ways[] = {{"Nota nueva", "hola"}, {"a row of the list", "otra"}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // Each round starts with the keyboard in the terminal; otherwise the second could pass on
        // focus left over from the first.
        ASSERT_NO_FATAL_FAILURE(activateTerminal());
        if (view->editor()) view->back();
        // The list slides back in over a picture that takes the clicks until it ends.
        ASSERT_TRUE(waitUntil(
            [&] { return view->newNoteButton()->isVisible() && !view->findChild<PageSlide*>(); }));
        // The rows choose the way, not the table's label: the first round starts in a fresh
        // directory and presses the button, the second finds the note just made.
        if (view->rows().isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(click(view->newNoteButton()));
        } else {
            // A row without height has no usable centre to click, so its layout must be done
            // first.
            ASSERT_TRUE(waitUntil([&] {
                return view->rows().first()->isVisible() && view->rows().first()->height() > 0;
            }));
            ASSERT_NO_FATAL_FAILURE(click(view->rows().first()));
        }
        ASSERT_TRUE(waitUntil([&] { return view->editor() != nullptr; })) << "no note opened";
        typeLine(way.typed);
        // Looks for the line anywhere, since the second round types into a note that already holds
        // "hola". The newline shows that Return arrived as well.
        EXPECT_TRUE(waitUntil([&] {
            return editorText().contains(QString::fromUtf8(way.typed) + QLatin1Char('\n'));
        })) << "the note holds \""
            << editorText().toStdString() << "\", the terminal's title is \""
            << title(window).toStdString() << "\"";
        // Had the first line gone to the shell, the title would read "leido:hola".
        EXPECT_EQ(title(window), QStringLiteral("listo")) << "the typing reached the terminal";
    }
}

}  // namespace
}  // namespace ordivo::x11test
