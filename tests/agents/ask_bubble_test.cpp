// The question bubble against a fake Claude Code program in a home of the
// test's own: the program records its arguments, folder, PATH and standard
// input per run and then runs the lines the test scripted for that run.
// Waiting goes through the event loop until a condition holds.
#include "agents/ask_bubble.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <functional>

#include "app/panels/floating_panel.h"
#include "platform/sim/sim_platform.h"
#include "support/log_lines.h"
#include "support/png_bytes.h"

using namespace ordivo;

namespace {

// Gives empty bytes for a file that cannot be opened as well as for an empty one, so a record the
// program did not write shows up as a failed comparison in the test.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, which is how the record folder comes to exist. A failed
// ASSERT_TRUE leaves this helper but not the calling test. The file is closed on return, so a
// child started afterwards reads the whole content.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// One stream-json line of the fake program's output.
QByteArray delta(const QByteArray& text) {
    // The value is a shell command, not the JSON itself: the line sits between single quotes, so
    // the text must hold no single quote and must already be escaped for JSON. printf '%s\n'
    // passes backslashes in its argument through, so a \n in the text reaches the reader as a JSON
    // escape.
    return R"(printf '%s\n' '{"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"text_delta","text":")" +
           text + R"("}}}')" + "\n";
}
// A start of type text opens a new paragraph of the answer; the output cases also use tool_use
// here, which adds nothing to it.
QByteArray blockStart(const QByteArray& type = "text") {
    return R"(printf '%s\n' '{"type":"stream_event","event":{"type":"content_block_start","content_block":{"type":")" +
           type + R"("}}}')" + "\n";
}
// The line that gives the bubble its session before an answer arrives; a script without it and
// without a result leaves the bubble with no session to resume.
QByteArray init(const QByteArray& session) {
    return R"(printf '%s\n' '{"type":"system","subtype":"init","session_id":")" + session +
           R"("}')" + "\n";
}
// Ends a run with an answer. It carries a session too, so a script made of this line alone still
// names one, s-1 unless the test passes another.
QByteArray result(const QByteArray& text, bool error = false, const QByteArray& session = "s-1") {
    return R"(printf '%s\n' '{"type":"result","session_id":")" + session + R"(","is_error":)" +
           (error ? "true" : "false") + R"(,"result":")" + text + R"("}')" + "\n";
}

// Members are built from top to bottom and destroyed in reverse: the home path comes from the
// platform, and the bubble goes away while the platform still exists.
struct AskBubbleTest : ::testing::Test {
    sim::SimPlatform platform;
    QString home = platform.home();
    QString record = home + QStringLiteral("/record");
    AskBubble bubble;

    // The visible frame is 25 points shorter than the screen, 875 against 900. Running the clock's
    // pending work here lets what adding the screen queued finish before a test begins.
    AskBubbleTest() {
        sim::ScreenSetup screen;
        screen.frame = Rect(0, 0, 1440, 900);
        screen.visibleFrame = Rect(0, 0, 1440, 875);
        platform.desktop().addScreen(screen);
        platform.clock().runPending();
    }

    // The fake program; run n reads the script "run<n>" the test wrote.
    void claude() {
        // The path is pasted between single quotes in the script, so it must hold none itself.
        const QByteArray r = record.toUtf8();
        // The run number comes from a count file: without one the first run gets 0 + 1 = 1.
        // Arguments are stored with a NUL after each, because the system prompt may span lines.
        // The cat on standard input returns at end of input, so the scripted lines start once the
        // bubble has closed that channel. The script is sourced, not run, so it sees $r, and its
        // own exit or trap acts on the program itself.
        writeFile(
            home + QStringLiteral("/.local/bin/claude"),
            "#!/bin/sh\n"
            "r='" +
                r +
                "'\n"
                "n=$(cat \"$r/count\" 2>/dev/null || echo 0); n=$((n+1)); echo $n > \"$r/count\"\n"
                "printf '%s\\0' \"$@\" > \"$r/args$n\"\n"
                "printf '%s' \"$PATH\" > \"$r/path$n\"\n"
                "pwd > \"$r/pwd$n\"\n"
                "cat > \"$r/stdin$n\"\n"
                "[ -f \"$r/run$n\" ] && . \"$r/run$n\"\n"
                "exit 0\n");
        // A newly written file has no execute permission, and without it the program could not be
        // started.
        QFile::setPermissions(home + QStringLiteral("/.local/bin/claude"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Runs count from 1. The script has to be in place before the question that starts the run,
    // since a run without one exits with 0 and prints nothing.
    void script(int run, const QByteArray& body) {
        writeFile(record + QStringLiteral("/run%1").arg(run), body);
    }
    QString path(const QString& name) const { return record + QLatin1Char('/') + name; }
    // The waiting loop tests for the file's existence, so the content does not matter.
    void touch(const QString& name) { writeFile(path(name), "1"); }
    // Waits in the program for the test to touch `name`.
    static QByteArray waitFor(const QByteArray& name) {
        // Looks again every 20 ms and has no limit of its own: if the test does not touch the
        // name, the child stays until something stops it.
        return "while [ ! -f \"$r/" + name + "\" ]; do sleep 0.02; done\n";
    }

    QStringList args(int run) const {
        // The record ends with a NUL, so splitting yields one empty part too many: "-p", NUL, "x",
        // NUL gives three parts. The loop stops before the last one.
        const QList<QByteArray> parts =
            readAll(path(QStringLiteral("args%1").arg(run))).split('\0');
        QStringList out;
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) out.append(QString::fromUtf8(parts[i]));
        return out;
    }
    // Checks the envelope of the message and returns its content parts. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value; unreadable input therefore
    // yields an empty array, and callers check the size before they index.
    QJsonArray content(int run) const {
        const QByteArray input = readAll(path(QStringLiteral("stdin%1").arg(run)));
        EXPECT_TRUE(input.endsWith('\n'));
        // Indented JSON would contain further line feeds, and a reader of one object per line
        // would see fragments.
        EXPECT_EQ(input.count('\n'), 1) << "one compact line";
        const QJsonObject line = QJsonDocument::fromJson(input).object();
        EXPECT_EQ(line.value(QStringLiteral("type")).toString(), QStringLiteral("user"));
        const QJsonObject message = line.value(QStringLiteral("message")).toObject();
        EXPECT_EQ(message.value(QStringLiteral("role")).toString(), QStringLiteral("user"));
        return message.value(QStringLiteral("content")).toArray();
    }

    // Returns false when the limit of 120 s passes, so callers wrap it in ASSERT_TRUE.
    bool waitUntil(const std::function<bool()>& condition) {
        // The limit only keeps a broken build from hanging; nothing is timed.
        return QTest::qWaitFor(
            [&] {
                // The simulated clock is pumped on each check, so work queued there moves along
                // with the Qt events that qWaitFor processes.
                platform.clock().runPending();
                return condition();
            },
            120000);
    }
    // Waits for both conditions: the turn is finished and the child is let go. A following
    // question then meets no leftover process, and the record files of the run are complete.
    bool answered() {
        return waitUntil([&] { return !bubble.model().busy() && !bubble.process(); });
    }
    // Needs at least one turn, as last() on an empty list is not allowed.
    const AskModel::Turn& last() const { return bubble.model().turns().last(); }

    // An empty image name gives a context without a capture, so the message then has a text part
    // and no image part.
    Pointed pointed(const QString& imageName = QStringLiteral("capture.png")) {
        Pointed p;
        p.app = QStringLiteral("Hoja");
        p.windowTitle = QStringLiteral("Cuentas 2026");
        // Text of another application, written so that it reads as options.
        p.element = {
            {QStringLiteral("Role"), QStringLiteral("texto")},
            {QStringLiteral("Value"), QStringLiteral("--dangerously-skip-permissions -p")}};
        p.frame = Rect(100, 100, 200, 40);
        p.click = Point{150, 120};
        if (!imageName.isEmpty()) {
            // Twice as wide as the 1600 pixels a capture is sent at, so the scaling has an effect
            // the test can measure.
            QImage image(3200, 100, QImage::Format_ARGB32);
            image.fill(Qt::red);
            // The folder name has a letter outside ASCII, so the bubble's reading and deleting are
            // exercised with such a path.
            const QString file = home + QStringLiteral("/Señalado/") + imageName;
            writeFile(file, test::pngBytes(image));
            p.image = file;
        }
        return p;
    }
};

// Twenty entries, a number the test of the stopped child relies on when it cuts them off with
// mid(20). The list is built during static initialisation, so AskBubble::systemPrompt has to
// deliver its text that early.
const QStringList kArguments = {QStringLiteral("-p"),
                                QStringLiteral("--input-format"),
                                QStringLiteral("stream-json"),
                                QStringLiteral("--output-format"),
                                QStringLiteral("stream-json"),
                                QStringLiteral("--verbose"),
                                QStringLiteral("--include-partial-messages"),
                                QStringLiteral("--model"),
                                QStringLiteral("sonnet"),
                                QStringLiteral("--effort"),
                                QStringLiteral("low"),
                                QStringLiteral("--system-prompt"),
                                AskBubble::systemPrompt(),
                                QStringLiteral("--tools"),
                                QStringLiteral("WebSearch"),
                                QStringLiteral("--allowedTools"),
                                QStringLiteral("WebSearch"),
                                QStringLiteral("--strict-mcp-config"),
                                QStringLiteral("--setting-sources"),
                                QStringLiteral("project")};

}  // namespace

TEST_F(AskBubbleTest, FirstQuestionCarriesTheCaptureAndFollowUpsResumeWithTheQuestionAlone) {
    claude();
    // The streamed text lacks the final full stop and the result has it, so the expected answer
    // shows which of the two the turn ends with.
    script(1, init("s-1") + blockStart() + delta("Es una celda") + result("Es una celda."));
    script(2, result("Sí."));
    const Pointed p = pointed();
    bubble.open(p);
    ASSERT_TRUE(bubble.panel());

    // The spaces and the line feed around the question are there to be trimmed; the turn and the
    // message both hold the bare question.
    ASSERT_TRUE(bubble.ask(QStringLiteral("  ¿Qué es esto?\n")));
    // Holds as soon as ask returns, before the child has had a chance to answer.
    EXPECT_TRUE(bubble.model().busy());
    ASSERT_TRUE(answered());
    EXPECT_EQ(last().question, QStringLiteral("¿Qué es esto?"));
    EXPECT_EQ(last().answer, QStringLiteral("Es una celda."));
    EXPECT_FALSE(last().failed);
    EXPECT_EQ(bubble.session(), QStringLiteral("s-1"));

    // The arguments are the fixed ones: what was pointed at is no option.
    EXPECT_EQ(args(1), kArguments);
    // The element's value starts with two dashes and would read as an option if it were passed on
    // the command line.
    for (const QString& a : args(1)) EXPECT_FALSE(a.contains(QStringLiteral("dangerously")));
    // The expected side is canonical because pwd may print the folder with symbolic links
    // resolved. canonicalPath is empty for a folder that does not exist, so this also requires
    // that it was created. The trim takes off the line feed that pwd adds.
    EXPECT_EQ(QString::fromUtf8(readAll(path(QStringLiteral("pwd1")))).trimmed(),
              QDir(platform.paths().appFolder() + QStringLiteral("/Preguntas")).canonicalPath());
    // The whole value is compared, so the child's PATH is this fixed list with the home's own
    // folder first, not the one the test was started with.
    EXPECT_EQ(readAll(path(QStringLiteral("path1"))),
              (home + QStringLiteral("/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin"))
                  .toUtf8());

    // The capture, scaled to 1600 pixels wide, then the element and the question.
    const QJsonArray first = content(1);
    ASSERT_EQ(first.size(), 2);
    const QJsonObject image = first[0].toObject();
    EXPECT_EQ(image.value(QStringLiteral("type")).toString(), QStringLiteral("image"));
    const QJsonObject source = image.value(QStringLiteral("source")).toObject();
    EXPECT_EQ(source.value(QStringLiteral("type")).toString(), QStringLiteral("base64"));
    EXPECT_EQ(source.value(QStringLiteral("media_type")).toString(), QStringLiteral("image/png"));
    const QImage sent = QImage::fromData(
        QByteArray::fromBase64(source.value(QStringLiteral("data")).toString().toLatin1()));
    // Half of 3200 × 100 in both directions, so the proportions are kept.
    EXPECT_EQ(sent.size(), QSize(1600, 50));
    // What was pointed at travels here, inside the text part, between the fixed introduction and
    // the question.
    EXPECT_EQ(first[1].toObject().value(QStringLiteral("text")).toString(),
              QStringLiteral("Señalé esto en mi pantalla. La imagen es su ventana: lo señalado va "
                             "en un recuadro naranja y el punto naranja es donde hice clic.\n\n") +
                  p.summary() + QStringLiteral("\n\nPregunta: ¿Qué es esto?"));

    // The follow-up resumes the session and sends the question alone.
    ASSERT_TRUE(bubble.ask(QStringLiteral("¿Y ahora?")));
    ASSERT_TRUE(answered());
    const QStringList resumed = {QStringLiteral("--resume"), QStringLiteral("s-1")};
    // The resume pair comes after the fixed arguments, which stay the same for both runs.
    EXPECT_EQ(args(2), kArguments + resumed);
    const QJsonArray second = content(2);
    ASSERT_EQ(second.size(), 1);
    // The entire object is compared, so an additional key in the text part would fail here.
    EXPECT_EQ(second[0].toObject(),
              (QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                           {QStringLiteral("text"), QStringLiteral("¿Y ahora?")}}));
    EXPECT_EQ(last().answer, QStringLiteral("Sí."));
}

TEST_F(AskBubbleTest, WithoutASessionTheNextQuestionSendsEverythingAgain) {
    claude();
    // Prints to standard error, gives no session and ends with 3. The spaces around the message
    // are there to be trimmed before it is appended to the answer.
    script(1, "printf '  no hay red \\n' >&2\nexit 3\n");
    script(2, result("Ahora sí."));
    bubble.open(pointed());
    ASSERT_TRUE(bubble.ask(QStringLiteral("¿Qué es esto?")));
    ASSERT_TRUE(answered());
    EXPECT_EQ(last().answer, QStringLiteral("Claude no respondió. no hay red"));
    EXPECT_TRUE(last().failed);
    EXPECT_EQ(test::logCount(QStringLiteral("preguntar: claude salió con 3 sin respuesta")), 1);
    EXPECT_EQ(test::logCount(QStringLiteral("preguntar: burbuja sobre Hoja")), 1);

    ASSERT_TRUE(bubble.ask(QStringLiteral("¿Otra vez?")));
    ASSERT_TRUE(answered());
    // There is no --resume, because the failed run left no session behind.
    EXPECT_EQ(args(2), kArguments);
    // The capture and the full text are sent again, since no earlier conversation holds them.
    EXPECT_EQ(content(2).size(), 2);
}

// What the program prints, and what the turn shows once it ends.
TEST_F(AskBubbleTest, OutputBecomesTheAnswer) {
    // The failed and logged flags are separate: an error result marks the turn as failed without a
    // log line, while an end without a result does both, even when partial text is kept.
    struct Case {
        const char* name;
        QByteArray output;
        QString answer;
        bool failed;
        bool logged;  // ended without a result
    };
    // In the first case the tool block between the texts is passed over and the result wins over
    // "uno" and "dos". With an empty result those two stay, joined by an empty line. In the last
    // case ñ is the UTF-8 bytes 303 261 in octal: the first is written, then a pause, then the
    // second, so decoding a chunk before its line is complete would spoil the character. That line
    // also ends in a carriage return and a line feed.
    const QList<Case> cases = {
        {"two text blocks, then the trimmed result replaces them",
         blockStart() + delta("uno") + blockStart("tool_use") + blockStart() + delta("dos") +
             result("  Final\\n "),
         QStringLiteral("Final"), false, false},
        {"an empty result keeps what streamed",
         blockStart() + delta("uno") + blockStart() + delta("dos") + result(""),
         QStringLiteral("uno\n\ndos"), false, false},
        {"an error without text", result("", true), QStringLiteral("Claude devolvió un error."),
         true, false},
        {"an error with text", result("sin cuota", true), QStringLiteral("sin cuota"), true, false},
        {"a partial answer, then the end", blockStart() + delta("a medias"),
         QStringLiteral("a medias"), true, true},
        {"nothing at all, and nothing on standard error", "",
         QStringLiteral("Claude no respondió. "), true, true},
        {"lines that are no objects, and other kinds, are passed over",
         "printf 'hola\\n[1]\\n\\n{\"type\":1}\\n{\"type\":\"assistant\"}\\n'\n" + delta("ok") +
             result(""),
         QStringLiteral("ok"), false, false},
        {"a character split between two writes",
         "printf '{\"type\":\"stream_event\",\"event\":{\"type\":\"content_block_delta\","
         "\"delta\":{\"type\":\"text_delta\",\"text\":\"a\\303'\nsleep 0.1\n"
         "printf '\\261o\"}}}\\r\\n'\n" +
             result(""),
         QStringLiteral("año"), false, false},
    };
    claude();
    // The program's count file outlives the cases, so this number has to go up once per question
    // to stay in step with it.
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script(++run, c.output);
        // Opening again starts an empty conversation, so last() is the turn of this case and no
        // session carries over.
        bubble.open(pointed(QString()));
        // Earlier cases may have logged the same words, so the difference is checked and not the
        // total.
        const int before = test::logCount(QStringLiteral("sin respuesta"));
        ASSERT_TRUE(bubble.ask(QStringLiteral("¿Qué es esto?")));
        ASSERT_TRUE(answered());
        EXPECT_EQ(last().answer, c.answer);
        EXPECT_EQ(last().failed, c.failed);
        EXPECT_EQ(test::logCount(QStringLiteral("sin respuesta")) - before, c.logged ? 1 : 0);
    }
}

// Cuts the stream in two at each byte, including inside the letters that take several bytes and
// between the carriage return and its line feed. Of its six pieces two are complete objects; plain
// text, an array and an empty line are dropped, and the last object lacks its line feed.
TEST(LineSplitterTest, EveryCutOfTheStreamGivesTheSameObjectsOnce) {
    const QByteArray stream = QByteArray("{\"t\":\"ñandú ✓\"}\r\n") + "no json\n" + "[1,2]\n" +
                              "\n" + "{\"t\":2}\n" + "{\"t\":\"sin fin\"}";
    // Both ends are included, so one of the two chunks is empty at cut 0 and at the full size.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        LineSplitter splitter;
        QList<QJsonObject> got = splitter.feed(stream.left(cut));
        // Joining both results makes the check independent of which chunk completes a line, and a
        // line given twice would raise the count above 2.
        got += splitter.feed(stream.mid(cut));
        ASSERT_EQ(got.size(), 2) << "cut at " << cut;
        EXPECT_EQ(got[0].value(QStringLiteral("t")).toString(), QStringLiteral("ñandú ✓"));
        EXPECT_EQ(got[1].value(QStringLiteral("t")).toInt(), 2);
    }
    // A last line without its line feed waits for it.
    LineSplitter splitter;
    EXPECT_TRUE(splitter.feed("{\"t\":3}").isEmpty());
    // The line feed alone completes the line kept from the previous chunk.
    EXPECT_EQ(splitter.feed("\n").size(), 1);
}

TEST_F(AskBubbleTest, StoppedChildsLateLinesAndEndChangeNothing) {
    claude();
    // The first run ignores the request to end and answers late.
    script(1, "trap '' TERM\n" + init("s-old") + waitFor("go1") + blockStart() + delta("tarde") +
                  result("tarde", false, "s-late") + "touch \"$r/done1\"\n");
    // Held until go2, so the second question is still open while the first child's late output
    // arrives.
    script(2, waitFor("go2") + result("nuevo", false, "s-old"));
    bubble.open(pointed(QString()));
    ASSERT_TRUE(bubble.ask(QStringLiteral("¿Qué es esto?")));
    // The session is known once the init line was read, and that line comes after the trap.
    // Stopping sooner could end the child before it ignores the signal.
    ASSERT_TRUE(waitUntil([&] { return bubble.session().has_value(); }));
    // The pointer turns null when the process object is deleted, which lets the test notice the
    // end of a child the bubble no longer gives out.
    QPointer<QProcess> old = bubble.process();
    ASSERT_TRUE(old);

    // Takes effect without waiting for the child: the turn is closed and the process is gone from
    // the bubble while the program still runs.
    bubble.stop();
    EXPECT_FALSE(bubble.process());
    EXPECT_FALSE(bubble.model().busy());
    EXPECT_EQ(last().answer, QStringLiteral("Detenido."));
    EXPECT_TRUE(last().failed);

    ASSERT_TRUE(bubble.ask(QStringLiteral("¿Y?")));
    // Released after the second question was asked, so that late text could land in the new turn
    // if the old child were still listened to.
    touch(QStringLiteral("go1"));
    // The old child prints, ends and is forgotten without touching anything.
    ASSERT_TRUE(waitUntil([&] { return old.isNull(); }));
    ASSERT_EQ(bubble.model().turns().size(), 2);
    EXPECT_EQ(bubble.model().turns()[0].answer, QStringLiteral("Detenido."));
    EXPECT_EQ(last().answer, QString());
    EXPECT_TRUE(bubble.model().busy());
    // The late result named s-late; taking it over would make the next question resume the wrong
    // conversation.
    EXPECT_EQ(bubble.session(), QStringLiteral("s-old"));
    EXPECT_EQ(test::logCount(QStringLiteral("sin respuesta")), 0);

    touch(QStringLiteral("go2"));
    ASSERT_TRUE(answered());
    EXPECT_EQ(last().answer, QStringLiteral("nuevo"));
    const QStringList resumed = {QStringLiteral("--resume"), QStringLiteral("s-old")};
    // Skips the twenty fixed arguments, leaving what was added to them.
    EXPECT_EQ(args(2).mid(20), resumed);
}

TEST_F(AskBubbleTest, AMebibyteOnStandardErrorDoesNotHoldTheAnswer) {
    claude();
    // The error output comes before the result and is far larger than a pipe usually holds. If
    // nobody read it, the child would block while writing and would not reach its answer.
    script(1, "head -c 1048576 /dev/zero | tr '\\0' 'x' >&2\n" + result("listo"));
    bubble.open(pointed(QString()));
    ASSERT_TRUE(bubble.ask(QStringLiteral("¿Qué es esto?")));
    ASSERT_TRUE(answered());
    EXPECT_EQ(last().answer, QStringLiteral("listo"));
}

TEST_F(AskBubbleTest, QuestionsRefusedAndChildrenThatCannotRun) {
    // No context yet.
    EXPECT_FALSE(bubble.ask(QStringLiteral("¿Qué es esto?")));
    bubble.open(pointed(QString()));
    // Nothing is left after trimming, so the question is refused and adds no turn.
    EXPECT_FALSE(bubble.ask(QStringLiteral(" \n\t ")));
    EXPECT_TRUE(bubble.model().turns().isEmpty());

    // A program whose interpreter is missing does not start.
    writeFile(home + QStringLiteral("/.local/bin/claude"), "#!/no/such/shell\n");
    // With the execute permission set, what fails is the interpreter and not the access to the
    // file.
    QFile::setPermissions(home + QStringLiteral("/.local/bin/claude"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The question counts as taken although no child runs: ask returns true and the failure
    // becomes the answer of the turn.
    ASSERT_TRUE(bubble.ask(QStringLiteral("¿Qué es esto?")));
    EXPECT_FALSE(bubble.model().busy());
    EXPECT_FALSE(bubble.process());
    // The text after the colon is left open here, so the check covers the beginning.
    EXPECT_TRUE(last().answer.startsWith(QStringLiteral("No pude abrir Claude Code: ")));
    EXPECT_TRUE(last().failed);

    // While an answer is under way nothing else is taken.
    claude();
    script(2, waitFor("go"));
    ASSERT_TRUE(bubble.ask(QStringLiteral("uno")));
    EXPECT_FALSE(bubble.ask(QStringLiteral("dos")));
    // The turn of the failed start and "uno"; the refused question left none.
    EXPECT_EQ(bubble.model().turns().size(), 2);
    touch(QStringLiteral("go"));
    ASSERT_TRUE(answered());

    // Without the program there is no child, only the failed turn.
    QFile::remove(home + QStringLiteral("/.local/bin/claude"));
    // The program may also be found outside the test's home, and then the case of no program at
    // all cannot be set up.
    if (AskBubble::claudePath()) GTEST_SKIP() << "Claude Code is installed on this machine";
    ASSERT_TRUE(bubble.ask(QStringLiteral("¿Qué es esto?")));
    EXPECT_FALSE(bubble.model().busy());
    EXPECT_EQ(last().answer,
              QStringLiteral("No encontré Claude Code en este equipo. Instálalo y entra una vez "
                             "con `claude` en la terminal."));
    EXPECT_TRUE(last().failed);
}

TEST_F(AskBubbleTest, ClosingAndReopeningDeleteTheCaptures) {
    claude();
    // Nothing touches this name, so the child is still running when the second bubble opens.
    script(1, waitFor("never"));
    // Kept in a variable because its path is needed once the bubble has moved on and deleted the
    // file.
    const Pointed first = pointed(QStringLiteral("uno.png"));
    bubble.open(first);
    EXPECT_EQ(bubble.imageName(), QStringLiteral("uno.png"));
    ASSERT_TRUE(bubble.ask(QStringLiteral("¿Qué es esto?")));
    ASSERT_TRUE(bubble.process());

    // A second bubble ends the first: its child, its panel, its capture.
    const Pointed second = pointed(QStringLiteral("dos.png"));
    bubble.open(second);
    EXPECT_FALSE(bubble.process());
    EXPECT_FALSE(QFile::exists(*first.image));
    EXPECT_TRUE(bubble.model().turns().isEmpty());
    EXPECT_FALSE(bubble.session());
    EXPECT_EQ(bubble.imageName(), QStringLiteral("dos.png"));
    ASSERT_TRUE(bubble.panel());

    bubble.close();
    EXPECT_FALSE(QFile::exists(*second.image));
    EXPECT_FALSE(bubble.panel());
    EXPECT_FALSE(bubble.model().context());
    EXPECT_FALSE(bubble.imageName());

    // With no screen the conversation starts, but no panel shows.
    platform.desktop().clearScreens();
    bubble.open(pointed(QString()));
    // The context is set although there is no place to show a panel, so a missing screen does not
    // lose the conversation.
    EXPECT_TRUE(bubble.model().context());
    EXPECT_FALSE(bubble.panel());
}

// The panel is larger than its card: 40 points at the sides, 28 above and 56 below. In the first
// case the element's right edge is 300, so the card starts at 310 and the panel at 270. Its top at
// 200 from above is 900 - 200 = 700 from below, so the panel's top is 728 and its y is 728 - 284 =
// 444.
TEST(AskBubblePlacementTest, BesideTheElementWithinTheVisibleFrame) {
    const Rect visible(0, 0, 1440, 875);
    struct Case {
        const char* name;
        Rect frame;  // accessibility coordinates, top-left origin
        Point click;
        Rect panel;
    };
    const QList<Case> cases = {
        // Card 10 pt right of the element, its top level with the element's.
        {"right of the element", Rect(100, 200, 200, 40), {150, 220}, Rect(270, 444, 480, 284)},
        // No room on the right: the card ends 10 pt left of the element.
        {"near the right edge", Rect(1200, 200, 200, 40), {1250, 220}, Rect(750, 444, 480, 284)},
        // The card's top stays 8 pt under the visible top.
        {"near the top", Rect(100, 0, 200, 40), {150, 20}, Rect(270, 611, 480, 284)},
        // 600 × 401 is past the limit: the click point places it.
        {"large element", Rect(100, 100, 600, 401), {400, 300}, Rect(370, 344, 480, 284)},
        {"exactly at the limit", Rect(100, 100, 600, 400), {400, 300}, Rect(670, 544, 480, 284)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pointed p;
        p.frame = c.frame;
        p.click = c.click;
        // The 900 is the screen's height, needed to turn coordinates counted from the top into
        // ones counted from the bottom.
        EXPECT_EQ(AskBubble::panelFrame(AskBubble::elementRect(p, 900), visible), c.panel);
    }

    // Growing keeps the top; the card's bottom stays 8 pt above the visible bottom.
    const Rect panel(270, 456, 480, 284);
    // 200.4 + 28 + 56 rounds to 284, the height the panel has, so a fraction of a point does not
    // move it.
    EXPECT_EQ(AskBubble::resizedFrame(panel, 200.4, visible), panel);
    EXPECT_EQ(AskBubble::resizedFrame(panel, 300, visible), Rect(270, 356, 480, 384));
    // The top stays at 740, so y is 740 - 784 = -44. The card's bottom is then at -44 + 56 = 12,
    // still above the limit of 8.
    EXPECT_EQ(AskBubble::resizedFrame(panel, 700, visible), Rect(270, -44, 480, 784));
    // Keeping the top would give y = 740 - 804 = -64 and a card bottom at -8. The panel is lifted
    // by 16 to bring that to 8, so here the top does move.
    EXPECT_EQ(AskBubble::resizedFrame(panel, 720, visible), Rect(270, -48, 480, 804));
    // Without a visible frame there is no lower limit and the top is kept.
    EXPECT_EQ(AskBubble::resizedFrame(panel, 720, std::nullopt), Rect(270, -64, 480, 804));
}
