// The agent's tools on the simulated desktop and a temporary captures
// folder: the tool table, window listing, choice and capture, reading text,
// the captures folder tools, the block list, previews and pointed records.
#include "agents/mcp_tools.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "../../tools/bench_desktop.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstring>

#include "agents/mcp_tools_internal.h"
#include "app/defaults_keys.h"
#include "app/screens.h"
#include "captures/capture_files.h"
#include "captures/capture_index.h"
#include "captures/captures.h"
#include "captures/screenshot_location.h"
#include "clipboard/clip.h"
#include "clipboard/clip_history.h"
#include "platform/file_dates.h"
#include "platform/json.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;
using test::writeFile;

namespace {

// Drives the tools through MCPTools::call on a simulated platform and compares the JSON they
// answer. SetUp fills a context with callbacks that read the fixture's own members, so a test
// assigns inSlots, framedAnswer or pointed and the next call sees it. Answers come through a
// callback, which run() waits for by turning the virtual clock. The static helpers then pick an
// answer apart. The tests at namespace level that need no fixture build their own platform or
// none, and the framing test replaces the virtual clock with real time and real threads.
struct McpToolsTest : ::testing::Test {
    // Must stay the first member: the references, the paths and the index below are initialised
    // from it, and members are destroyed in reverse order, so it also outlives them.
    sim::SimPlatform platform;
    sim::Desktop& desk = platform.desktop();
    sim::VirtualMainLoop& clock = platform.clock();
    QString home = platform.home();
    QString folder = home + QStringLiteral("/Pictures/Ordivo Capturas");
    CaptureIndex index{platform, home + QStringLiteral("/index.json")};
    // Empty until SetUp builds it, once the folder exists. It is declared after the index it
    // refers to and so is destroyed before it.
    std::unique_ptr<Captures> captures;
    QSet<std::uint32_t> inSlots;
    // Each path handed to context.framed, in call order. Tests use it to show that a refused path
    // never got as far as framing.
    QStringList framedAsked;
    // What context.framed returns. Left unset it plays a framing that failed, which frame_capture
    // reports as "Could not add a frame."
    std::optional<QString> framedAnswer;
    // The records get_pointed hands over, and whether they are new. With false the tool says that
    // nothing new was pointed at before it shows them. The default is no records at all.
    QPair<QList<Pointed>, bool> pointed;
    // Null until storeClips runs. context.clips dereferences it without a check, so a test must
    // call storeClips before any tool that reads the history.
    std::unique_ptr<ClipHistory> clips;
    MCPTools::Context context;

    void SetUp() override {
        // Must leave nothing in the window listing: the listing test expects exactly the two
        // windows it adds itself.
        bench::populate(desk, 0);
        clock.runPending();
        QDir().mkpath(folder);
        captures = std::make_unique<Captures>(platform, ScreenshotLocation::forThisSystem(), index,
                                              FileDates::modified);
        context.monitors = [] {
            QList<WindowIndex::Monitor> out;
            for (const Screen& s : Screens::current()) out.append({s.key, s.name, s.space});
            return out;
        };
        context.slotWindows = [this] { return inSlots; };
        // The return type has to be written out. Without it the lambda would deduce a plain
        // Captures and try to return a copy instead of the fixture's object.
        context.captures = [this]() -> Captures& { return *captures; };
        context.index = [this]() -> CaptureIndex& { return index; };
        context.framed = [this](const QString& path) {
            // Recorded before answering, so a framing that fails leaves its trace too.
            framedAsked.append(path);
            return framedAnswer;
        };
        context.takePointed = [this] { return pointed; };
        context.clips = [this]() -> ClipHistory& { return *clips; };
    }

    // A history read from an "index.json" holding `items`, newest first.
    void storeClips(const QList<Clip>& items) {
        // The array keeps the order of `items`, and nothing here sorts it. The caller must pass
        // the newest first, as the tests then address results by position.
        QJsonArray records;
        for (const Clip& clip : items) records.append(clip.toJson());
        writeFile(platform.paths().appFolder() + QStringLiteral("/clipboard/index.json"), 0,
                  QJsonDocument(records).toJson());
        // Built after the file is written, since the history is read from it. A second call
        // replaces the history, and references to the former one dangle.
        clips = std::make_unique<ClipHistory>();
    }

    // Returns the process id, which add() needs to give the application a window.
    std::int32_t launch(const QString& name, const QString& bundle) {
        sim::AppSetup setup;
        setup.bundleIdentifier = bundle;
        setup.name = name;
        return desk.launch(setup);
    }
    // Returns the number the tools know as window_id, which is not what addWindow returns:
    // windowNumber translates it. The result is dereferenced unchecked, so the pid must belong to
    // a launched application.
    std::uint32_t add(std::int32_t pid, const QString& title) {
        sim::WindowSetup setup;
        setup.title = title;
        setup.frame = Rect(100, 100, 800, 600);
        return *desk.windowNumber(desk.addWindow(pid, setup));
    }

    // Calls a tool and waits for its answer. The callback writes to a local by reference, so it
    // must not fire after this returns. When no answer comes, the expectation fails here and the
    // caller gets an empty object, for which isError() is false.
    QJsonObject run(const QString& name, const QJsonObject& arguments = {}) {
        std::optional<QJsonObject> out;
        MCPTools::call(context, name, arguments, [&out](const QJsonObject& r) { out = r; });
        // The tool may answer at once or from work queued on the clock. The limit of 100 turns
        // makes a tool that never answers fail the test instead of hanging it.
        for (int i = 0; i < 100 && !out; ++i) clock.runPending();
        EXPECT_TRUE(out.has_value()) << name.toStdString();
        return out.value_or(QJsonObject());
    }
    // Text of one content item. An index past the end, or an item without text such as an image,
    // gives an empty string and no crash, so compare with the expected words and not just for
    // emptiness.
    static QString textOf(const QJsonObject& result, int item = 0) {
        return result.value(QStringLiteral("content"))
            .toArray()
            .at(item)
            .toObject()
            .value(QStringLiteral("text"))
            .toString();
    }
    // A missing key reads as false, which is how successful answers look: they carry no isError at
    // all.
    static bool isError(const QJsonObject& result) {
        return result.value(QStringLiteral("isError")).toBool();
    }
    // The kind of each content item, in order, so a test can check both what was sent and its
    // sequence.
    static QStringList types(const QJsonObject& result) {
        QStringList out;
        for (const QJsonValue& item : result.value(QStringLiteral("content")).toArray())
            out.append(item.toObject().value(QStringLiteral("type")).toString());
        return out;
    }
    // Parses the first text item as a JSON array. Text that is not JSON also gives an empty array,
    // so a size of 0 does not prove that the tool answered with an empty list.
    static QJsonArray jsonOf(const QJsonObject& result) {
        return QJsonDocument::fromJson(textOf(result).toUtf8()).array();
    }
    QString picture(const QString& name, const QStringList& lines, double date = 0) {
        const QString path = folder + QLatin1Char('/') + name;
        test::textPicture(lines).save(path);
        // The date is set after saving, because writing the file would give it the current time
        // again.
        test::setDate(path, date);
        return path;
    }
};

// Both sides are compared as parsed JSON, so spacing and the order of keys within an object are
// free, while the order of the tools and each word of the descriptions count. A changed
// description has to be changed here too.
TEST_F(McpToolsTest, TheToolTableWordForWord) {
    const QByteArray expected = R"([
 {"name":"list_windows","description":"Open windows across all monitors and desktops, from front to back: id, app, title, where it is and whether it lives in a Ordivo slot.","inputSchema":{"type":"object","properties":{},"required":[]}},
 {"name":"capture_window","description":"Captures a window (even if covered) and returns the image and the PNG path. Pick by window_id or by app (matches the app name and the title).","inputSchema":{"type":"object","properties":{"window_id":{"type":"integer","description":"The id from list_windows"},"app":{"type":"string","description":"Part of the app name or the title, if you do not know the id"},"frame":{"type":"boolean","description":"Framed: gradient background, rounded corners and shadow"}},"required":[]}},
 {"name":"read_text","description":"Reads the text of a capture (path) or a window (window_id or app), with OCR on this computer.","inputSchema":{"type":"object","properties":{"path":{"type":"string","description":"A capture from the Captures folder"},"window_id":{"type":"integer"},"app":{"type":"string"}},"required":[]}},
 {"name":"list_captures","description":"The most recent captures in the Ordivo Captures folder (those taken with the Print Screen key and those from capture_window).","inputSchema":{"type":"object","properties":{"limit":{"type":"integer","description":"How many, 10 by default"}},"required":[]}},
 {"name":"search_captures","description":"Searches the Ordivo Captures folder by the text in each capture (read on this computer with OCR) or its file name, newest first. Returns path, date and a snippet around the match; use read_text with the path for the full text. Lines with passwords, keys or cards are never indexed.","inputSchema":{"type":"object","properties":{"query":{"type":"string","description":"Words that appear in the capture. Without it, the latest captures."},"limit":{"type":"integer","description":"How many, 10 by default"}},"required":[]}},
 {"name":"frame_capture","description":"Makes a framed copy of a capture and returns its path.","inputSchema":{"type":"object","properties":{"path":{"type":"string"}},"required":["path"]}},
 {"name":"search_clips","description":"Searches the Ordivo clipboard history (what was last copied on this computer), newest first. Without query it returns the latest. Passwords, keys and cards are never stored.","inputSchema":{"type":"object","properties":{"query":{"type":"string","description":"Text to look for in copied content, file names or the source app"},"limit":{"type":"integer","description":"How many, 10 by default"}},"required":[]}},
 {"name":"get_clip","description":"One full clipboard history item, by the id from search_clips. If it is an image, it returns the image.","inputSchema":{"type":"object","properties":{"id":{"type":"string"}},"required":["id"]}},
 {"name":"get_pointed","description":"What the person pointed at on screen with Super+Alt+click: the app, the window, the element (role, title, value, selected text, file or link, and where it is) and a capture of the window with the target in an orange box. Use it when they say \"look at this\", \"what I pointed at\" or similar. Returns what was pointed at since the last time you called it; if nothing is new, the latest.","inputSchema":{"type":"object","properties":{},"required":[]}}
])";
    EXPECT_EQ(MCPTools::list(), QJsonDocument::fromJson(expected).array());
    EXPECT_EQ(MCPTools::list().size(), 9);
    // Tool names are matched by exact case: one capital letter makes the name unknown, and the
    // error repeats it as it was typed.
    EXPECT_EQ(run(QStringLiteral("List_windows")),
              MCPTools::failure(QStringLiteral("Unknown tool List_windows.")));
}

TEST_F(McpToolsTest, ListsWindowsWithTheirSlotAndBlock) {
    const std::uint32_t editor =
        add(launch(QStringLiteral("Editor"), QStringLiteral("org.example.Editor")),
            QStringLiteral("main.c"));
    // The title alone matches the default block list. Such a window is still listed, with the
    // reason in its "blocked" field.
    const std::uint32_t keys =
        add(launch(QStringLiteral("Vault"), QStringLiteral("org.example.Vault")),
            QStringLiteral("My API Keys"));
    inSlots = {editor};
    const QJsonArray listed = jsonOf(run(QStringLiteral("list_windows")));
    ASSERT_EQ(listed.size(), 2);
    // Looked up by id, so this test does not depend on which window is in front.
    QHash<qint64, QJsonObject> byId;
    for (const QJsonValue& v : listed)
        byId.insert(v[QStringLiteral("window_id")].toInteger(), v.toObject());
    const QJsonObject e = byId.value(editor);
    EXPECT_EQ(e.value(QStringLiteral("app")).toString(), QStringLiteral("Editor"));
    EXPECT_EQ(e.value(QStringLiteral("title")).toString(), QStringLiteral("main.c"));
    EXPECT_TRUE(e.value(QStringLiteral("in_ordivo_slot")).toBool());
    // An allowed window has no "blocked" key at all, rather than one set to false. Clients can go
    // by its presence.
    EXPECT_FALSE(e.contains(QStringLiteral("blocked")));
    EXPECT_FALSE(e.value(QStringLiteral("place")).toString().isEmpty());
    const QJsonObject k = byId.value(keys);
    EXPECT_FALSE(k.value(QStringLiteral("in_ordivo_slot")).toBool());
    EXPECT_EQ(k.value(QStringLiteral("blocked")).toString(),
              QStringLiteral("The user does not allow capturing this window"));
}

TEST_F(McpToolsTest, ChoosesAndCapturesWindows) {
    const std::int32_t mail = launch(QStringLiteral("Mail"), QStringLiteral("org.example.Mail"));
    // One application gets a blocked window and a free one. Asking for it by application name has
    // to give the free one, while asking for the blocked title has to be refused.
    const std::uint32_t secret = add(mail, QStringLiteral("Passwords export"));
    const std::uint32_t inbox = add(mail, QStringLiteral("Inbox"));
    const std::uint32_t notes =
        add(launch(QStringLiteral("Notes"), QStringLiteral("org.example.Notes")),
            QStringLiteral("Ideas"));
    const QString never = QStringLiteral(
        "That window is on the user's list of windows that are never captured (Ordivo > Settings > "
        "System).");
    // The display server gives no picture of it.
    const std::uint32_t unseen =
        add(launch(QStringLiteral("Viewer"), QStringLiteral("org.example.Viewer")),
            QStringLiteral("Slides"));
    // The window can still be found by its id. Only taking the picture fails, so the error can
    // quote its title.
    desk.failingCaptures.insert(unseen);
    // An integer window_id wins over app: the id of Notes with "mail" captures "Ideas". An id sent
    // as a string is passed over and app decides, so the same id as text with "Inbox" captures
    // "Inbox". The number 1.5 with no app counts as giving neither. The app is matched without
    // regard to case, and the error quotes it in lower case, "Calendar" as "calendar".
    struct Case {
        QJsonObject arguments;
        QString title;  // the window captured; "" when refused
        QString message;
    } cases[] = {
        {{{QStringLiteral("window_id"), static_cast<qint64>(notes)},
          {QStringLiteral("app"), QStringLiteral("mail")}},
         QStringLiteral("Ideas"),
         {}},
        {{{QStringLiteral("app"), QStringLiteral("MAIL")}}, QStringLiteral("Inbox"), {}},
        {{{QStringLiteral("window_id"), QString::number(notes)},
          {QStringLiteral("app"), QStringLiteral("Inbox")}},
         QStringLiteral("Inbox"),
         {}},
        {{{QStringLiteral("window_id"), static_cast<qint64>(secret)}}, {}, never},
        {{{QStringLiteral("app"), QStringLiteral("PASSWORDS")}}, {}, never},
        {{{QStringLiteral("window_id"), 999999}},
         {},
         QStringLiteral("No window with id 999999. Call list_windows again.")},
        {{{QStringLiteral("app"), QStringLiteral("Calendar")}},
         {},
         QStringLiteral("No open window matches \"calendar\".")},
        {{{QStringLiteral("window_id"), 1.5}}, {}, QStringLiteral("Give window_id or app.")},
        {{{QStringLiteral("window_id"), static_cast<qint64>(unseen)}},
         {},
         QStringLiteral("Could not capture \"Slides\": the display server gave no picture of it. "
                        "A minimized window, or one on another desktop, may have none until it is "
                        "shown.")},
    };
    Q_UNUSED(inbox);
    for (const Case& c : cases) {
        const QJsonObject result = run(QStringLiteral("capture_window"), c.arguments);
        if (c.title.isEmpty()) {
            // The whole object is compared, so a refusal that also carried an image or further
            // text would fail.
            EXPECT_EQ(result, MCPTools::failure(c.message));
            continue;
        }
        EXPECT_FALSE(isError(result)) << textOf(result).toStdString();
        EXPECT_TRUE(textOf(result).startsWith(QStringLiteral("Capture of \"") + c.title +
                                              QStringLiteral("\" (")))
            << textOf(result).toStdString();
        // The text with the path comes first and the image second; clients and textOf() with its
        // default item rely on that order.
        EXPECT_EQ(types(result), (QStringList{QStringLiteral("text"), QStringLiteral("image")}));
    }
}

TEST_F(McpToolsTest, NamesCapturesByAppAndMomentWithoutOverwriting) {
    // A slash cannot be part of a file name, so the file says "Web-Browser" while the message
    // keeps "Web/Browser".
    add(launch(QStringLiteral("Web/Browser"), QStringLiteral("org.example.Web")),
        QStringLiteral("Start"));
    // Taken from the virtual clock, which stands still between the two captures below. Both
    // therefore get the same name down to the second, and the second one has to add " 2" to avoid
    // overwriting the first.
    const QDateTime moment = Json::dateFromReferenceSeconds(clock.dateNow()).toLocalTime();
    const QString base = folder + QStringLiteral("/Captura Ordivo Web-Browser ") +
                         moment.toString(QStringLiteral("yyyy-MM-dd 'a las' HH.mm.ss"));
    const QJsonObject arguments{{QStringLiteral("app"), QStringLiteral("web")}};
    const QString first = textOf(run(QStringLiteral("capture_window"), arguments));
    const QString second = textOf(run(QStringLiteral("capture_window"), arguments));
    EXPECT_EQ(first, QStringLiteral("Capture of \"Start\" (Web/Browser) saved at ") + base +
                         QStringLiteral(".png"));
    EXPECT_EQ(second, QStringLiteral("Capture of \"Start\" (Web/Browser) saved at ") + base +
                          QStringLiteral(" 2.png"));
    EXPECT_TRUE(QImage(base + QStringLiteral(".png")).width() > 0);
    // The new file is known to Captures without the test calling reload().
    EXPECT_TRUE(captures->files().contains(base + QStringLiteral(" 2.png")));

    framedAnswer = folder + QStringLiteral("/framed.png");
    QFile::copy(base + QStringLiteral(".png"), *framedAnswer);
    const QJsonObject framed{{QStringLiteral("app"), QStringLiteral("web")},
                             {QStringLiteral("frame"), true}};
    // With framing asked for, the message gives the path of the framed copy and not that of the
    // plain capture.
    EXPECT_TRUE(textOf(run(QStringLiteral("capture_window"), framed))
                    .endsWith(QStringLiteral(" saved at ") + *framedAnswer));
    // The plain capture is saved first, as the third of that second, and it is that file which is
    // handed to framing.
    EXPECT_EQ(framedAsked, QStringList{base + QStringLiteral(" 3.png")});
}

// A path is judged by where it leads once resolved, not by how it is spelled. Each path that does
// not end at a file in the folder gets the same refusal, whether it is outside, missing or the
// folder itself.
TEST_F(McpToolsTest, ReadsTextOnlyFromTheCapturesFolder) {
    const QString hello = picture(QStringLiteral("hola.png"), {QStringLiteral("Hola mundo")});
    // A picture without text is a normal answer with a sentence of its own, not an error.
    const QString blank = picture(QStringLiteral("blank.png"), {});
    const QString outside = home + QStringLiteral("/secret.png");
    test::textPicture({QStringLiteral("Secreto")}).save(outside);
    // The link lies in the folder but its target does not, so it has to be refused.
    QFile::link(outside, folder + QStringLiteral("/link.png"));
    // The folder must exist for the "sub/.." in the path below to be resolved on disk.
    QDir().mkpath(folder + QStringLiteral("/sub"));
    const QString refused =
        QStringLiteral("Only captures from ") + folder + QStringLiteral(" can be read.");
    // Accepted although it has "~" and "..": it comes out as hola.png inside the folder. The case
    // with "/../secret.png" uses the same notation to leave the folder and is refused.
    const QString viaHome = QStringLiteral("~/Pictures/Ordivo Capturas/sub/../hola.png");
    struct Case {
        QString path;
        QString answer;
    } cases[] = {
        {hello, QStringLiteral("Hola mundo")},
        {viaHome, QStringLiteral("Hola mundo")},
        {blank, QStringLiteral("No text found in blank.png.")},
        {outside, refused},
        {folder + QStringLiteral("/../secret.png"), refused},
        {folder + QStringLiteral("/link.png"), refused},
        {folder + QStringLiteral("/missing.png"), refused},
        {folder, refused},
    };
    for (const Case& c : cases) {
        const QJsonObject result =
            run(QStringLiteral("read_text"), {{QStringLiteral("path"), c.path}});
        // Trimmed, because recognised text may end in white space that does not matter here.
        EXPECT_EQ(textOf(result).trimmed(), c.answer) << c.path.toStdString();
        // The error flag must be set in the refused cases and in no other, so "No text found" has
        // to come without it.
        EXPECT_EQ(isError(result), c.answer == refused) << c.path.toStdString();
    }
    const QJsonObject framing =
        run(QStringLiteral("frame_capture"),
            {{QStringLiteral("path"), folder + QStringLiteral("/link.png")}});
    EXPECT_EQ(framing, MCPTools::failure(refused));
    // framedAnswer is unset here, so a path that passes the check still ends in a failed framing,
    // with a different message from the refusal.
    EXPECT_EQ(run(QStringLiteral("frame_capture"), {{QStringLiteral("path"), hello}}),
              MCPTools::failure(QStringLiteral("Could not add a frame.")));
    // Only the accepted path arrived. The link was turned away before framing was asked for.
    EXPECT_EQ(framedAsked, QStringList{hello});
}

// What is not a regular file would hold whoever opens it: a pipe until a
// writer comes, a socket never.
TEST_F(McpToolsTest, RefusesPipesSocketsAndNulCharactersInPaths) {
    const QString hello = picture(QStringLiteral("hola.png"), {QStringLiteral("Hola")});
    const QString pipe = folder + QStringLiteral("/pipe.png");
    // Asserted, because without the pipe the path would be refused as missing and the case would
    // prove nothing about pipes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Unlike the link in the test above, this one leads to something inside the folder, so only
    // the kind of file can be the reason to refuse it.
    QFile::link(pipe, folder + QStringLiteral("/to-pipe.png"));
    const QString socketPath = folder + QStringLiteral("/socket.png");
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(socketPath);
    // sun_path is a short fixed array. The strict comparison leaves room for the closing NUL,
    // which the zeroed structure already holds, and a home path that is too long fails here
    // instead of writing past the array.
    ASSERT_LT(size_t(encoded.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    // Binding is enough to create the socket file; nothing needs to listen or connect.
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const QString refused =
        QStringLiteral("Only captures from ") + folder + QStringLiteral(" can be read.");
    // The last path holds a NUL after "hola.png". A system call would stop reading there and open
    // the real capture, so the whole string has to be refused beforehand.
    const QStringList paths{pipe, folder + QStringLiteral("/to-pipe.png"), socketPath,
                            hello + QChar(0) + QStringLiteral(".png")};
    for (const QString& path : paths) {
        // The shared check is called directly first, then through both tools that take a path, so
        // a tool that skipped the check would show up.
        const auto checked = MCPTools::detail::inCaptures(context, path);
        const auto* error = std::get_if<MCPTools::MCPError>(&checked);
        ASSERT_TRUE(error) << path.toStdString();
        EXPECT_EQ(error->message, refused);
        EXPECT_EQ(run(QStringLiteral("frame_capture"), {{QStringLiteral("path"), path}}),
                  MCPTools::failure(refused));
        EXPECT_EQ(run(QStringLiteral("read_text"), {{QStringLiteral("path"), path}}),
                  MCPTools::failure(refused));
    }
    EXPECT_TRUE(framedAsked.isEmpty());
    ::close(listening);
}

TEST_F(McpToolsTest, ListsAndSearchesCaptures) {
    // Twelve pictures dated 1000 to 1011, so "shot 11" is the newest of them.
    for (int i = 0; i < 12; ++i)
        writeFile(folder + QStringLiteral("/shot %1.png").arg(i, 2, 10, QLatin1Char('0')),
                  1000 + i);
    // The films are newer than each picture. list_captures must leave them out all the same, while
    // search_captures puts the newest of them first.
    for (int i = 0; i < 3; ++i)
        writeFile(folder + QStringLiteral("/movie %1.mov").arg(i), 2000 + i);
    // The files were written behind the back of Captures, which has to look at the folder again.
    captures->reload();
    const QStringList listed =
        textOf(run(QStringLiteral("list_captures"))).split(QLatin1Char('\n'));
    // Ten of the twelve pictures: the limit that applies when none is given.
    ASSERT_EQ(listed.size(), 10);
    EXPECT_EQ(listed.first(), folder + QStringLiteral("/shot 11.png"));
    EXPECT_EQ(textOf(run(QStringLiteral("list_captures"), {{QStringLiteral("limit"), 0}})),
              QString());
    // A negative limit behaves like 0 and gives an empty text, neither an error nor the full list.
    EXPECT_EQ(run(QStringLiteral("list_captures"), {{QStringLiteral("limit"), -3}}),
              MCPTools::text({}));

    // Everything but the newest file is still waiting to be read.
    const QJsonArray latest = jsonOf(run(QStringLiteral("search_captures")));
    // Ten captures, the default limit, plus one closing object that holds only a note. Code that
    // reads this list must expect that last entry to have no path.
    ASSERT_EQ(latest.size(), 11);
    EXPECT_EQ(latest[0][QStringLiteral("path")].toString(),
              folder + QStringLiteral("/movie 2.mov"));
    // The closing Z marks UTC, so the date does not depend on the time zone of the computer.
    EXPECT_TRUE(latest[0][QStringLiteral("date")].toString().endsWith(QLatin1Char('Z')));
    EXPECT_EQ(latest[10].toObject().keys(), QStringList{QStringLiteral("note")});
    EXPECT_EQ(
        latest[10][QStringLiteral("note")].toString(),
        QStringLiteral("%1 captures are still being read; search again in a moment for those.")
            .arg(index.pending().size()));
    // The query is trimmed before it is used, and the message quotes the trimmed form.
    EXPECT_EQ(textOf(run(QStringLiteral("search_captures"),
                         {{QStringLiteral("query"), QStringLiteral(" nada \t")}})),
              QStringLiteral("No capture contains \"nada\"."));
    const QJsonArray byName = jsonOf(run(QStringLiteral("search_captures"),
                                         {{QStringLiteral("query"), QStringLiteral("SHOT 03")}}));
    // One match by file name, found without regard to case, plus the note, since files are still
    // waiting to be read.
    ASSERT_EQ(byName.size(), 2);
    EXPECT_EQ(byName[0][QStringLiteral("path")].toString(),
              folder + QStringLiteral("/shot 03.png"));
}

TEST_F(McpToolsTest, SearchesTheRecognisedText) {
    picture(QStringLiteral("factura.png"),
            {QStringLiteral("Factura de la luz"), QStringLiteral("Total 42 euros")}, 5000);
    picture(QStringLiteral("otra.png"), {QStringLiteral("Receta de cocina")}, 4000);
    captures->reload();
    // The index reads the pictures as virtual time passes. The clock moves in steps of 5, at most
    // 20 times, and the assertion after the loop catches an index that did not finish.
    for (int i = 0; i < 20 && !index.pending().isEmpty(); ++i) clock.advance(5);
    ASSERT_TRUE(index.pending().isEmpty());
    // Two and not three: with nothing left to read, the closing note is gone.
    EXPECT_EQ(jsonOf(run(QStringLiteral("search_captures"))).size(), 2);
    // The word stands only in the picture and not in its file name, so this match has to come from
    // the recognised text.
    const QJsonArray found = jsonOf(run(QStringLiteral("search_captures"),
                                        {{QStringLiteral("query"), QStringLiteral("TOTAL")}}));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0][QStringLiteral("path")].toString(), folder + QStringLiteral("/factura.png"));
    EXPECT_TRUE(found[0][QStringLiteral("text")].toString().contains(QStringLiteral("Total 42")));
    // The reported date is the one from FileDates::created, although the fixture builds its
    // Captures with FileDates::modified.
    EXPECT_EQ(
        found[0][QStringLiteral("date")].toString(),
        MCPTools::detail::isoDate(*FileDates::created(folder + QStringLiteral("/factura.png"))));
}

// With nothing to search, the answer is a plain sentence instead of an empty JSON list, so clients
// cannot count on JSON here.
TEST_F(McpToolsTest, AnEmptyFolderHasNoCapturesYet) {
    EXPECT_EQ(run(QStringLiteral("search_captures")),
              MCPTools::text(QStringLiteral("There are no captures yet.")));
}

TEST(McpBlockList, MatchesPiecesWithinOneField) {
    // Needed although little here names it: blockList() reads the stored defaults, and a new
    // platform has none written, so the first call gives the default list.
    sim::SimPlatform platform;
    const QString byDefault = MCPTools::blockList();
    // The list is split at commas and line breaks, and its pieces are trimmed and compared without
    // regard to case. "bankkey" does not match a title ending in "bank" beside a bundle starting
    // with "key", since the fields are not joined; "bank\nkey" is two pieces and does. Empty
    // pieces must be dropped, because each text contains the empty one and " , ,\t," would block
    // everything.
    struct Case {
        QString app, title, bundle, list;
        bool blocked;
    } cases[] = {
        {QStringLiteral("Keychain Access"), {}, {}, byDefault, true},
        {QStringLiteral("Editor"), QStringLiteral("My API Keys"), {}, byDefault, true},
        {QStringLiteral("Editor"), QStringLiteral("main.c"), QStringLiteral("org.example.editor"),
         byDefault, false},
        {QStringLiteral("Editor"), QStringLiteral("a bank"), QStringLiteral("key.app"),
         QStringLiteral("bankkey"), false},
        {QStringLiteral("Editor"), QStringLiteral("bank"), QStringLiteral("key.app"),
         QStringLiteral("bank\nkey"), true},
        {QStringLiteral("Keychain"), {}, {}, QStringLiteral(" , ,\t,"), false},
        {QStringLiteral("Keychain"), {}, {}, QString(), false},
        {QStringLiteral("Editor"),
         {},
         QStringLiteral("org.Vault.app"),
         QStringLiteral(" x ,\tVAULT "),
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MCPTools::isBlocked(c.app, c.title, c.bundle, c.list), c.blocked)
            << c.list.toStdString();
    platform.defaults().set(Keys::mcpBlocked, QStringLiteral(",  ,"));
    // A list of nothing but separators is returned as stored, not replaced by the default, and by
    // the case above such a list blocks nothing.
    EXPECT_EQ(MCPTools::blockList(), QStringLiteral(",  ,"));
}

// An emptied field shows the default list as its placeholder, so it must
// keep blocking that list; only the word "nada" blocks nothing.
TEST(McpBlockList, AnEmptiedListKeepsTheDefaultAndNadaBlocksNothing) {
    sim::SimPlatform platform;
    Defaults& defaults = platform.defaults();
    struct Case {
        std::optional<QString> typed;  // none: the key never written
        bool keychainBlocked;
    } cases[] = {
        {std::nullopt, true},
        {QString(), true},
        {QStringLiteral("  \t "), true},
        {QStringLiteral("nada"), false},
        {QStringLiteral(" Nada "), false},
        {QStringLiteral("Banco"), false},
    };
    for (const Case& c : cases) {
        // Each case starts with the key unset, so the first one really tests a key never written
        // and no case sees the list of the one before.
        defaults.remove(Keys::mcpBlocked.key());
        if (c.typed) MCPTools::storeBlockList(*c.typed);
        EXPECT_EQ(MCPTools::isBlocked(QStringLiteral("Keychain"), {}, {}, MCPTools::blockList()),
                  c.keychainBlocked)
            << c.typed.value_or(QStringLiteral("<unset>")).toStdString();
    }
    // Clearing the field forgets the key instead of storing an empty list.
    MCPTools::storeBlockList(QStringLiteral("Banco"));
    // "Banco" was stored just before so that there is a key to forget; otherwise its absence would
    // prove nothing.
    MCPTools::storeBlockList(QString());
    EXPECT_FALSE(defaults.value(Keys::mcpBlocked.key()).has_value());
    // An empty text stored by another writer reads as the default too.
    defaults.set(Keys::mcpBlocked, QString());
    EXPECT_EQ(MCPTools::blockList(), Keys::mcpBlocked.fallback);
}

TEST(McpPreview, ScalesToAtMost1600PixelsWide) {
    QTemporaryDir dir;
    // 3200 by 900 is halved to 1600 by 450, and 800 by 600 is not enlarged. For 1601 by 3 the
    // height would be 3 * 1600 / 1601, about 2.998, and comes out as 2: it is cut off, not
    // rounded.
    struct Case {
        QSize size;
        QSize preview;
    } cases[] = {{{3200, 900}, {1600, 450}}, {{800, 600}, {800, 600}}, {{1601, 3}, {1600, 2}}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("p.png"));
        QImage image(c.size, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(path));
        const std::optional<QByteArray> png = MCPTools::preview(path);
        ASSERT_TRUE(png);
        EXPECT_TRUE(png->startsWith("\x89PNG"));
        EXPECT_EQ(QImage::fromData(*png).size(), c.preview);
    }
    // The name ends in .png but the bytes are no picture. This and a missing file both give no
    // value, which callers have to check for.
    writeFile(dir.filePath(QStringLiteral("text.png")), 0, "not a picture");
    EXPECT_FALSE(MCPTools::preview(dir.filePath(QStringLiteral("text.png"))));
    EXPECT_FALSE(MCPTools::preview(dir.filePath(QStringLiteral("missing.png"))));
}

TEST_F(McpToolsTest, HandsOverPointedRecords) {
    EXPECT_EQ(run(QStringLiteral("get_pointed")),
              MCPTools::text(QStringLiteral("Nothing has been pointed at. Ask them to "
                                            "Super+Alt+click what they want to show you.")));
    const QString image = picture(QStringLiteral("marked.png"), {QStringLiteral("x")});
    // Builds a record pointed at `age` seconds before the present virtual time, so the ages in the
    // answers are exact.
    auto record = [&](double age, const QString& title) {
        Pointed p;
        p.date = clock.dateNow() - age;
        p.app = QStringLiteral("Editor");
        p.windowTitle = title;
        p.element = {{QStringLiteral("Role"), QStringLiteral("AXButton")}};
        p.image = image;
        return p;
    };
    // The ages lie around the change from seconds to minutes at 90 s. 200 s is 3 min and 90 s is 1
    // min, as the part minute is dropped, while 89.9 s is still given in seconds, as 89.
    pointed = {{record(200, QStringLiteral("a")), record(90, QStringLiteral("b")),
                record(89.9, QStringLiteral("c"))},
               true};
    const QJsonObject three = run(QStringLiteral("get_pointed"));
    // Each record gives its text followed directly by its image, so the texts are items 0, 2 and
    // 4.
    EXPECT_EQ(types(three).join(QLatin1Char(',')),
              QStringLiteral("text,image,text,image,text,image"));
    EXPECT_EQ(textOf(three, 0),
              QStringLiteral("Pointed 1 of 3, 3 min ago:\nApp: Editor\nWindow: a\nRole: AXButton"));
    EXPECT_TRUE(textOf(three, 2).startsWith(QStringLiteral("Pointed 2 of 3, 1 min ago:\n")));
    EXPECT_TRUE(textOf(three, 4).startsWith(QStringLiteral("Pointed 3 of 3, 89 s ago:\n")));
    EXPECT_FALSE(three.contains(QStringLiteral("isError")));

    pointed = {{record(5, QStringLiteral("c"))}, false};
    const QJsonObject again = run(QStringLiteral("get_pointed"));
    // The notice takes item 0 and moves the record's text to item 1, unlike the answer with new
    // records.
    EXPECT_EQ(textOf(again, 0), QStringLiteral("Nothing new was pointed at; this is the latest."));
    EXPECT_TRUE(textOf(again, 1).startsWith(QStringLiteral("Pointed 1 of 1, 5 s ago:\n")));
}

// Only an empty title becomes "(untitled)"; one made of two spaces is kept as it is. The pairs
// follow in the order they were added, and a line break in a value is written out unchanged, so a
// line of the summary is not always a pair.
TEST(PointedSummary, WritesAppWindowAndPairsInOrder) {
    Pointed p;
    p.app = QStringLiteral("Editor");
    EXPECT_EQ(p.summary(), QStringLiteral("App: Editor\nWindow: (untitled)"));
    p.windowTitle = QStringLiteral("  ");
    p.element = {{QStringLiteral("Role"), QStringLiteral("AXTextArea")},
                 {QStringLiteral("Value"), QStringLiteral("one\ntwo")},
                 {QStringLiteral("Help"), QStringLiteral("h")}};
    EXPECT_EQ(
        p.summary(),
        QStringLiteral("App: Editor\nWindow:   \nRole: AXTextArea\nValue: one\ntwo\nHelp: h"));
}

}  // namespace

namespace {

TEST_F(McpToolsTest, SearchesAndReadsTheClipboardHistory) {
    Clip longText;
    longText.id = QUuid::createUuid();
    // 301 characters, one more than search_clips shows. The closing "b" is what the search cuts
    // off and what get_clip has to bring back.
    longText.text = QString(300, QLatin1Char('a')) + QStringLiteral("b");
    longText.source = QStringLiteral("org.example.Editor");
    longText.date = 800000000;
    longText.hash = QString(64, QLatin1Char('1'));
    Clip picture;
    picture.id = QUuid::createUuid();
    picture.kind = Clip::Kind::image;
    picture.image = QStringLiteral("pic.png");
    // Text recognised in the image. The query "RECIBO" below finds the clip through it alone.
    picture.ocr = QStringLiteral("Recibo");
    picture.date = 800000001;
    picture.pinned = true;
    picture.hash = QString(64, QLatin1Char('2'));
    Clip files;
    files.id = QUuid::createUuid();
    files.kind = Clip::Kind::files;
    files.files = QStringList{QStringLiteral("/tmp/a.pdf")};
    files.date = 799999999;
    files.hash = QString(64, QLatin1Char('3'));
    // In order of date, newest first: 800000001, 800000000, 799999999. The positions 0, 1 and 2
    // below rest on this.
    storeClips({picture, longText, files});
    ASSERT_EQ(clips->items().size(), 3);
    const QString picturePath = clips->dir() + QStringLiteral("/pic.png");
    // Not a real picture, which shows that get_clip sends the bytes of the file as they are and
    // does not decode them.
    writeFile(picturePath, 0, "PNGBYTES");

    const QJsonArray all = jsonOf(run(QStringLiteral("search_clips")));
    ASSERT_EQ(all.size(), 3);
    const QJsonObject shortText = all[1].toObject();
    EXPECT_EQ(shortText.value(QStringLiteral("text")).toString(),
              QString(300, QLatin1Char('a')) + QStringLiteral("…"));
    EXPECT_EQ(shortText.value(QStringLiteral("id")).toString(), Json::uuidString(longText.id));
    EXPECT_EQ(shortText.value(QStringLiteral("kind")).toString(), QStringLiteral("text"));
    EXPECT_EQ(shortText.value(QStringLiteral("source_app")).toString(),
              QStringLiteral("org.example.Editor"));
    EXPECT_EQ(shortText.value(QStringLiteral("date")).toString(),
              MCPTools::detail::isoDate(800000000));
    EXPECT_FALSE(shortText.value(QStringLiteral("pinned")).toBool());
    // The clip stores only a file name; the tool answers with the full path inside the history's
    // folder.
    EXPECT_EQ(all[0][QStringLiteral("image")].toString(), picturePath);
    EXPECT_TRUE(all[0][QStringLiteral("pinned")].toBool());
    EXPECT_EQ(all[2][QStringLiteral("files")].toArray(), QJsonArray{QStringLiteral("/tmp/a.pdf")});

    struct Case {
        QJsonObject arguments;
        qsizetype count;
    } cases[] = {
        {{{QStringLiteral("limit"), 0}}, 0},
        {{{QStringLiteral("limit"), 2}}, 2},
        {{{QStringLiteral("query"), QStringLiteral(" RECIBO\t")}}, 1},
        {{{QStringLiteral("query"), QStringLiteral("nothing")}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsonOf(run(QStringLiteral("search_clips"), c.arguments)).size(), c.count);
    // Checked as raw text, because jsonOf() would also give size 0 for an answer that is not JSON.
    EXPECT_EQ(textOf(run(QStringLiteral("search_clips"), {{QStringLiteral("limit"), 0}})),
              QStringLiteral("[\n]"));

    const QJsonObject whole =
        run(QStringLiteral("get_clip"), {{QStringLiteral("id"), Json::uuidString(longText.id)}});
    EXPECT_EQ(QJsonDocument::fromJson(textOf(whole).toUtf8())
                  .object()
                  .value(QStringLiteral("text"))
                  .toString(),
              *longText.text);
    EXPECT_EQ(types(whole), QStringList{QStringLiteral("text")});
    const QJsonObject image =
        run(QStringLiteral("get_clip"), {{QStringLiteral("id"), Json::uuidString(picture.id)}});
    EXPECT_EQ(types(image), (QStringList{QStringLiteral("text"), QStringLiteral("image")}));
    // The base64 form of the eight bytes PNGBYTES written above.
    EXPECT_EQ(image[QStringLiteral("content")][1][QStringLiteral("data")].toString(),
              QStringLiteral("UE5HQllURVM="));
    // A clip whose image file is gone still answers with its text item; only the image is left
    // out, and it is not an error.
    QFile::remove(picturePath);
    EXPECT_EQ(types(run(QStringLiteral("get_clip"),
                        {{QStringLiteral("id"), Json::uuidString(picture.id)}})),
              QStringList{QStringLiteral("text")});
    // Ids are compared by exact case, so a client must send back the id just as search_clips wrote
    // it.
    const QString lower = Json::uuidString(longText.id).toLower();
    EXPECT_EQ(run(QStringLiteral("get_clip"), {{QStringLiteral("id"), lower}}),
              MCPTools::failure(QStringLiteral("No item with id ") + lower + QLatin1Char('.')));
    // A missing id is treated as an empty one and reported as not found.
    EXPECT_EQ(run(QStringLiteral("get_clip")),
              MCPTools::failure(QStringLiteral("No item with id .")));
}

// A framed copy of a large capture takes seconds to make: it is made on
// the executor's threads, for frame_capture and for capture_window alike.
TEST(McpToolsFraming, FramesOffTheMainThread) {
    sim::SimPlatform::Options options;
    // The work has to run on real threads here, so the virtual clock of the fixture cannot drive
    // it, and this test has its own way of waiting.
    options.realTime = true;
    sim::SimPlatform platform(options);
    // Gives the desktop windows of its own, from which capture_window below picks one by "app".
    bench::populate(platform.desktop(), 1);
    const QString folder = platform.home() + QStringLiteral("/Pictures/Ordivo Capturas");
    QDir().mkpath(folder);
    CaptureIndex index{platform, platform.home() + QStringLiteral("/index.json")};
    Captures captures(platform, ScreenshotLocation::forThisSystem(), index, FileDates::modified);
    // Atomic, because the framing callback may run on other threads while the test reads the
    // counts from this one.
    std::atomic<int> framings{0};
    std::atomic<int> onMain{0};
    // takePointed and clips stay unset, so only the capture tools may be called with this context.
    MCPTools::Context context;
    context.monitors = [] {
        QList<WindowIndex::Monitor> out;
        for (const Screen& s : Screens::current()) out.append({s.key, s.name, s.space});
        return out;
    };
    context.slotWindows = [] { return QSet<std::uint32_t>(); };
    context.captures = [&captures]() -> Captures& { return captures; };
    context.index = [&index]() -> CaptureIndex& { return index; };
    context.framed = [&framings, &onMain](const QString& path) -> std::optional<QString> {
        ++framings;
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) ++onMain;
        // Returns the path it was given, so a successful frame_capture answers with the capture's
        // own path.
        return path;
    };
    // Waits for the answer by handling Qt events, since a result that comes from another thread
    // has to be delivered to this one. `out` has no lock, so the callback must run on this thread.
    auto run = [&context](const QString& name, const QJsonObject& arguments) {
        std::optional<QJsonObject> out;
        MCPTools::call(context, name, arguments, [&out](const QJsonObject& r) { out = r; });
        // A guard against a tool that never answers, not a measure of speed.
        const QDeadlineTimer guard(60000);
        while (!out && !guard.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // A short sleep keeps the wait from taking up a processor core that the framing could
            // use.
            if (!out) QThread::msleep(1);
        }
        return out.value_or(QJsonObject());
    };
    const QString capture = folder + QStringLiteral("/una.png");
    test::textPicture({QStringLiteral("Hola")}).save(capture);
    EXPECT_EQ(run(QStringLiteral("frame_capture"), {{QStringLiteral("path"), capture}}),
              MCPTools::text(capture));
    const QJsonObject captured =
        run(QStringLiteral("capture_window"),
            {{QStringLiteral("app"), QStringLiteral("app")}, {QStringLiteral("frame"), true}});
    // Checked first, because an empty object, which is what a timeout gives, would pass the
    // isError check below.
    EXPECT_FALSE(captured.isEmpty());
    EXPECT_FALSE(captured.value(QStringLiteral("isError")).toBool())
        << QJsonDocument(captured).toJson().constData();
    // One framing for each of the two calls. Without this count, a zero in onMain could also mean
    // that nothing was framed at all.
    EXPECT_EQ(framings.load(), 2);
    EXPECT_EQ(onMain.load(), 0);
}

}  // namespace
