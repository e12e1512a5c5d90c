/*
 * Drives an update from the announced release to the swapped folder and the relaunch, and gives
 * the archive check hand-made tar files. Small helpers build Member values, tarOf lays them out in
 * 512-byte blocks and gzip compresses the result. The installation tests sign and serve such
 * bytes, while the UpdateArchive test writes them to disk and calls the check directly. The
 * server's answers and the feed must be in place before installAndWait runs. Outcomes are read
 * from the updater's phase, the log and the folders on disk.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <QProcess>

#include "menu/updater.h"
#include "menu/updater_archive.h"
#include "menu/updater_test_fixture.h"

using namespace ordivo;
using namespace ordivo::test;

namespace {

// One member of a tar archive written by hand, so that tests can build what
// no well-behaved tool writes.
struct Member {
    // tarOf writes at most 100 bytes of it, the size of the header's name field; a longer name is
    // cut without notice.
    QByteArray name;
    // The tar type flag: '0' is a regular file, '1' a hard link, '2' a symbolic link, '3' a
    // character device, '5' a folder, '6' a pipe and 'x' an extended header for the next member.
    char type = '0';
    int mode = 0644;
    QByteArray data;
    // Used by the two link types only, and cut at 100 bytes like the name.
    QByteArray link;
    // tarOf writes this number as the group id too.
    int uid = 0;
};

Member folder(const QByteArray& name) {
    return {name, '5', 0755, {}, {}};
}
// A device node or a pipe.
Member special(const QByteArray& name, char type) {
    return {name, type, 0666, {}, {}};
}
Member file(const QByteArray& name, const QByteArray& data = "x", int mode = 0644) {
    return {name, '0', mode, data, {}};
}
// The two link types read the target differently: a symbolic link's is relative to the folder that
// holds the link, a hard link's is the name of another member, counted from the root of the
// archive.
Member link(const QByteArray& name, const QByteArray& target, char type = '2') {
    return {name, type, 0777, {}, target};
}
// An extended header naming the member after it.
Member paxPath(const QByteArray& path) {
    QByteArray record = " path=" + path + "\n";
    // A pax record starts with its own length in decimal, and that length counts its own digits.
    // Adding 2 is right while the total has two digits, so for paths of 1 to 90 bytes. For "../x"
    // the record is 11 bytes, the total 13, and the data reads "13 path=../x" and a newline.
    QByteArray length = QByteArray::number(record.size() + 2);
    return {"PaxHeader", 'x', 0644, length + record, {}};
}

// Writes width - 1 octal digits padded with zeros and leaves the field's last byte as it was,
// which is the terminating zero in a cleared header. Mode 0755 in a field of 8 becomes "0000755".
// The value must fit: with more digits, only the leading ones would be copied.
void putOctal(char* at, int width, qint64 value) {
    const QByteArray digits = QByteArray::number(value, 8).rightJustified(width - 1, '0');
    std::memcpy(at, digits.constData(), size_t(width - 1));
}

QByteArray tarOf(const QList<Member>& members) {
    QByteArray out;
    for (const Member& m : members) {
        char header[512] = {};
        std::memcpy(header, m.name.constData(), size_t(std::min<qsizetype>(m.name.size(), 100)));
        putOctal(header + 100, 8, m.mode);
        putOctal(header + 108, 8, m.uid);
        putOctal(header + 116, 8, m.uid);
        putOctal(header + 124, 12, m.data.size());
        // A fixed modification time, so the same members give the same bytes on each run.
        putOctal(header + 136, 12, 1700000000);
        header[156] = m.type;
        std::memcpy(header + 157, m.link.constData(),
                    size_t(std::min<qsizetype>(m.link.size(), 100)));
        // The literal is split because an octal escape takes up to three digits: joined, "\000"
        // would be a single zero byte and the version "00" would be lost.
        std::memcpy(header + 257,
                    "ustar\0"
                    "00",
                    8);
        // The checksum is defined over the header with its own field filled with spaces, so this
        // comes after the other fields are written and before the sum. The sum is at most 512 *
        // 255, which fits the six digits written below; the field's last two bytes stay spaces.
        std::memset(header + 148, ' ', 8);
        int sum = 0;
        for (unsigned char c : header) sum += c;
        putOctal(header + 148, 7, sum);
        out += QByteArray(header, 512) + m.data;
        // Data is padded to a whole block. Ten bytes get 502 zeros; the outer remainder turns 512
        // into 0 when the data is empty or already fills its last block.
        out += QByteArray((512 - m.data.size() % 512) % 512, '\0');
    }
    // Two blocks of zeros mark the end of a tar archive.
    return out + QByteArray(1024, '\0');
}

QByteArray gzip(const QByteArray& data) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the output can have, so the single deflate call with
    // Z_FINISH below is enough and needs no loop. It must follow deflateInit2, whose settings it
    // takes into account.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// A release "Ordivo" of that version, with `extra` members after it.
QList<Member> releaseOf(const QByteArray& version, const QList<Member>& extra = {}) {
    // The parts of a release that come first in each archive, so that a test's extra members are
    // the only unusual thing in it. Their order also fixes byte offsets: the folder has no data,
    // so the program's header starts at byte 512.
    return QList<Member>{folder("Ordivo/"), file("Ordivo/ordivo", "#!/bin/sh\n", 0755),
                         file("Ordivo/version", version + "\n")} +
           extra;
}

// For tests that choose the archive's exact bytes. Signature and digest are both made from those
// bytes, so a refusal has to come from what the archive contains.
class UpdaterInstallTest : public UpdaterTest {
  protected:
    // Serves `archive`, signed, as release 1.3.0.
    void publishArchive(const QByteArray& archive) {
        server.answer(kArchive, {200, archive});
        server.answer(kArchive + QStringLiteral(".sig"), {200, key.sign(archive)});
        feed(QStringLiteral("1.3.0"),
             QString::fromLatin1(
                 QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex()));
    }
};

TEST_F(UpdaterInstallTest, InstallsANewerReleaseBesideTheRunningOneAndRelaunches) {
    const QByteArray archive = publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
    // The feed may give the digest in either case.
    feed(QStringLiteral("1.3.0"),
         QString::fromLatin1(
             QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex().toUpper()));
    // False would mean that the attempt did not come to an end; whether it succeeded is told by
    // the phase, as the failure tests also wait here.
    ASSERT_TRUE(installAndWait());

    EXPECT_EQ(updater.phase().kind, Kind::installing);
    EXPECT_EQ(readVersion(installed), QStringLiteral("1.3.0"));
    // The previous folder waits, hidden, until the new version has started.
    const QDir apps(work.filePath(QStringLiteral("apps")));
    // Exactly two entries also shows that no staging folder is left over. The listing is sorted by
    // name, which puts the one starting with a dot first, so index 0 is the previous folder.
    const QStringList beside =
        apps.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_EQ(beside.size(), 2) << beside.join(QLatin1Char(' ')).toStdString();
    const QString previous = apps.filePath(beside.at(0));
    EXPECT_TRUE(beside.at(0).startsWith(QStringLiteral(".Ordivo-1.3.0-")));
    // The hidden folder is named after the incoming version but holds the outgoing one, in an
    // inner folder "Ordivo".
    EXPECT_EQ(readVersion(previous + QStringLiteral("/Ordivo")), QStringLiteral("1.2.0"));
    EXPECT_EQ(logCount(QStringLiteral("actualización: instalada 1.3.0, reabriendo")), 1);
    EXPECT_TRUE(defaults().get(Keys::relaunchingForUpdate));
    // The updater asks once to quit and has launched nothing so far; the launch belongs to
    // leaving().
    ASSERT_EQ(quitRequests, 1);
    EXPECT_TRUE(launches.isEmpty());

    // As the application quits, a shell starts that waits for this process to
    // end and then starts the new program with the same arguments.
    leaving();
    EXPECT_EQ(launches,
              (QList<QStringList>{QStringList{QStringLiteral("/bin/sh")} +
                                  Updater::relauncher(QCoreApplication::applicationPid(),
                                                      installed + QStringLiteral("/ordivo"),
                                                      {QStringLiteral("--preview")})}));

    // The new version's first start removes the previous folder, and nothing else.
    QDir().mkpath(apps.filePath(QStringLiteral(".Ordivo-notas")));
    // A second Updater in this process plays the relaunched program, so the application version,
    // which is shared by the whole process, has to change before it starts.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.3.0"));
    Updater next;
    next.setInstallation({installed, QStringLiteral("ordivo"), {}});
    next.start();
    // The notes folder shares the prefix ".Ordivo-" with the previous folder, so a cleanup that
    // went by that prefix alone would fail here.
    EXPECT_EQ(apps.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral(".Ordivo-notas"), QStringLiteral("Ordivo")}));
}

// One updater goes through all the cases in turn, so this also shows that a failed attempt does
// not block the next one. The server keeps its answers between cases, so each case publishes first
// and then spoils a single thing.
TEST_F(UpdaterInstallTest, AFailedInstallReportsAndLeavesTheInstallationAlone) {
    SigningKey stranger;
    const struct {
        const char* name;
        std::function<void()> serve;
        QString message;  // empty: whatever the network says
    } cases[] = {
        {"wrong checksum",
         [&] {
             publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
             // Still 64 hexadecimal digits, the length of a SHA-256 digest, so it is the
             // comparison that fails and not the format.
             feed(QStringLiteral("1.3.0"), QString(64, QLatin1Char('0')));
         },
         QStringLiteral("la huella del paquete no coincide")},
        {"signed by another key",
         [&] {
             const QByteArray archive = publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
             // Replaces the answer for the same path, so it has to come after publish. The
             // signature is well formed and covers the right bytes; only the key differs.
             server.answer(kArchive + QStringLiteral(".sig"), {200, stranger.sign(archive), false});
         },
         QStringLiteral("la app nueva no está firmada por Quentar")},
        {"no signature",
         [&] {
             publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
             server.answer(kArchive + QStringLiteral(".sig"), {404, "no", false});
         },
         {}},
        {"mislabelled archive", [&] { publish(QStringLiteral("9.0.0"), QStringLiteral("0.9.0")); },
         QStringLiteral("el paquete no trae la versión 9.0.0")},
        {"server error",
         [&] {
             publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
             server.answer(kArchive, {500, "oops", false});
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        ASSERT_TRUE(installAndWait());
        EXPECT_EQ(updater.phase().kind, Kind::failed);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(updater.phase().message, c.message);
        }
        EXPECT_FALSE(updater.phase().message.isEmpty());
        // The log quotes the same text that the phase carries, once per failure.
        EXPECT_EQ(logCount(QStringLiteral("actualización: falló (") + updater.phase().message +
                           QLatin1Char(')')),
                  1);
        expectUntouched();
    }
}

// Each folder breaks one condition for being replaced, and the refusal has to come before the
// archive is requested, as the hit count of 0 shows.
TEST_F(UpdaterInstallTest, ReplacesOnlyAReleaseFolderOfTheRunningVersion) {
    const QString refused = QStringLiteral(
        "esta copia no está en su propia carpeta Ordivo; instala la versión nueva a mano");
    // A program in a shared folder, such as ~/.local/bin or a build folder.
    const QString bin = work.filePath(QStringLiteral("home/.local/bin"));
    // The version is the running one, so only the folder is wrong: it is not called "Ordivo" and
    // holds another program as well.
    makeAppFolder(bin, QStringLiteral("1.2.0"));
    writeFile(bin + QStringLiteral("/otro-programa"), "#!/bin/sh\n", true);
    // A folder "Ordivo" of another version than the running one.
    const QString stale = work.filePath(QStringLiteral("stale/Ordivo"));
    makeAppFolder(stale, QStringLiteral("1.1.0"));
    // A link named "Ordivo" to a release folder elsewhere.
    const QString linked = work.filePath(QStringLiteral("linked/Ordivo"));
    QDir().mkpath(work.filePath(QStringLiteral("linked")));
    // Creates the link at `linked`, pointing to the real installation, so name and version both
    // look right when the link is followed.
    QFile::link(installed, linked);
    for (const QString& folder : {bin, stale, linked}) {
        SCOPED_TRACE(folder.toStdString());
        const QStringList before =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        updater.setInstallation({folder, QStringLiteral("ordivo"), {}});
        publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
        ASSERT_TRUE(installAndWait());
        EXPECT_EQ(updater.phase(), (Updater::Phase{Kind::failed, refused}));
        EXPECT_EQ(server.hits(kArchive), 0);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  before);
        // The parent still has the folder as its only entry, so neither a staging folder nor a
        // previous one was made beside it.
        EXPECT_EQ(QDir(QFileInfo(folder).absolutePath())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                      .size(),
                  1);
    }
    // The linked case led to the real installation, so that one is checked as well.
    expectUntouched();
}

TEST_F(UpdaterInstallTest, StagesInAFreshFolderNeverThroughALink) {
    // Whatever waits at the old staging name, even a link to someone's files.
    const QString victim = work.filePath(QStringLiteral("victim"));
    QDir().mkpath(victim);
    writeFile(victim + QStringLiteral("/keep.txt"), "mine");
    // Unpacking into this fixed name would follow the link and write the release into the victim's
    // folder.
    QFile::link(victim, work.filePath(QStringLiteral("apps/.Ordivo-1.3.0")));
    publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
    ASSERT_TRUE(installAndWait());
    EXPECT_EQ(updater.phase().kind, Kind::installing);
    EXPECT_EQ(readVersion(installed), QStringLiteral("1.3.0"));
    EXPECT_EQ(QDir(victim).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
    // The link itself also stays: the updater neither reuses nor removes what it finds there.
    EXPECT_TRUE(QFileInfo(work.filePath(QStringLiteral("apps/.Ordivo-1.3.0"))).isSymLink());
}

// Passes each archive straight to the check, with no server or signature. Accepted links may climb
// as long as they end inside: "Ordivo/up" to "lib/../version" is Ordivo/version. "here/.." looks
// just as harmless as text, but "here" is itself a link to ".", so following it ends in the parent
// of Ordivo. A link to an inner folder is accepted by itself, while a member placed beneath it is
// refused.
TEST(UpdateArchive, AcceptsOnlyPlainMembersInsideTheFolder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tar.gz"));
    const struct {
        const char* name;
        // Order matters in some cases: a link comes before the member that passes through it, an
        // extended header right before the member it renames, and "Ordivo/version" is a duplicate
        // because releaseOf has already added one.
        QList<Member> members;
        bool gzipped;
        // Only a part of the expected message, enough to show that the archive was refused for the
        // intended reason.
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {"plain release",
         releaseOf("1.3",
                   {folder("Ordivo/lib/"), file("Ordivo/lib/libx.so.1"),
                    link("Ordivo/lib/libx.so", "libx.so.1"), link("Ordivo/up", "lib/../version"),
                    link("Ordivo/again", "Ordivo/ordivo", '1')}),
         true, nullptr},
        {"device node", releaseOf("1.3", {special("Ordivo/null", '3')}), true, "no es un archivo"},
        {"pipe", releaseOf("1.3", {special("Ordivo/fifo", '6')}), true, "no es un archivo"},
        {"setuid", releaseOf("1.3", {file("Ordivo/su", "x", 04755)}), true, "permisos especiales"},
        {"setgid", releaseOf("1.3", {file("Ordivo/sg", "x", 02755)}), true, "permisos especiales"},
        {"climbing", releaseOf("1.3", {file("Ordivo/../x")}), true, "queda fuera"},
        {"absolute", releaseOf("1.3", {file("/tmp/x")}), true, "queda fuera"},
        {"another folder", releaseOf("1.3", {file("Otro/x")}), true, "queda fuera"},
        {"link to an absolute path", releaseOf("1.3", {link("Ordivo/etc", "/etc")}), true,
         "apunta fuera"},
        {"link upwards", releaseOf("1.3", {link("Ordivo/up", "../..")}), true, "apunta fuera"},
        {"link through a link",
         releaseOf("1.3", {link("Ordivo/here", "."), link("Ordivo/out", "here/..")}), true,
         "apunta fuera"},
        {"member beneath a link", releaseOf("1.3", {link("Ordivo/l", "/tmp"), file("Ordivo/l/x")}),
         true, "apunta fuera"},
        {"member beneath an inner link",
         releaseOf("1.3", {folder("Ordivo/sub/"), link("Ordivo/l", "sub"), file("Ordivo/l/x")}),
         true, "tras un enlace"},
        {"hard link outside", releaseOf("1.3", {link("Ordivo/p", "/etc/passwd", '1')}), true,
         "apunta fuera"},
        {"extended header path", releaseOf("1.3", {paxPath("../x"), file("Ordivo/ok")}), true,
         "queda fuera"},
        {"replaced member", releaseOf("1.3", {file("Ordivo/version")}), true, "dos veces"},
        {"plain tar", releaseOf("1.3"), false, "gzip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray tar = tarOf(c.members);
        ASSERT_TRUE(writeFile(path, c.gzipped ? gzip(tar) : tar));
        // The second argument names the only top-level folder that members may be in. The result
        // is the reason for a refusal, or empty when the archive is accepted.
        const QString refusal = UpdateArchive::check(path, QStringLiteral("Ordivo"));
        if (!c.refusal) {
            EXPECT_EQ(refusal, QString());
        } else {
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal.toStdString();
        }
    }
    // A damaged header.
    QByteArray tar = tarOf(releaseOf("1.3"));
    // Byte 520 is the ninth of the second header, the "r" in the name "Ordivo/ordivo". Changing it
    // lowers the real sum by 24 while the stored checksum stays, and the gzip layer is intact
    // because compression comes afterwards.
    tar[520] = 'Z';
    ASSERT_TRUE(writeFile(path, gzip(tar)));
    EXPECT_EQ(UpdateArchive::check(path, QStringLiteral("Ordivo")),
              QStringLiteral("cabecera dañada"));
}

TEST_F(UpdaterInstallTest, UnpacksWithoutTheArchivesOwnersOrPermissions) {
    // A signed archive with a device node is refused before anything is unpacked.
    publishArchive(gzip(tarOf(releaseOf("1.3.0", {special("Ordivo/null", '3')}))));
    ASSERT_TRUE(installAndWait());
    EXPECT_EQ(updater.phase().kind, Kind::failed);
    EXPECT_TRUE(updater.phase().message.startsWith(QStringLiteral("el paquete no es válido: ")));
    expectUntouched();

    // Owners and modes come from whoever unpacks: a world-writable member of
    // another user's is neither.
    const mode_t mask = ::umask(022);
    Member open = file("Ordivo/abierto", "x", 0777);
    // An ordinary user cannot give files away, so the owner check below tells most when the tests
    // run as root, where an unpacker could apply this id.
    open.uid = 4321;
    publishArchive(gzip(tarOf(releaseOf("1.3.0", {open}))));
    ASSERT_TRUE(installAndWait());
    ::umask(mask);
    ASSERT_EQ(updater.phase().kind, Kind::installing) << updater.phase().message.toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(installed + QStringLiteral("/abierto")).constData(), &info),
              0);
    // Only the permission bits are compared, as st_mode also holds the file type.
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_EQ(info.st_uid, ::getuid());
}

// Runs the relaunch command for real, with a long sleep as the old process and touch as the new
// program, whose argument is the file that proves it ran.
TEST(UpdaterRelaunch, StartsTheNewProgramOnceTheOldProcessHasEnded) {
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("started"));
    QProcess old;
    old.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(old.waitForStarted());
    ASSERT_TRUE(QProcess::startDetached(
        QStringLiteral("/bin/sh"),
        Updater::relauncher(old.processId(), QStringLiteral("/usr/bin/touch"), {marker})));
    // Still waiting while the old process lives.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(marker));
    old.kill();
    // This also collects the ended child. Until then its process id would still exist, and a shell
    // waiting for that id could go on waiting.
    ASSERT_TRUE(old.waitForFinished());
    QDeadlineTimer guard(30000);
    // The shell was started detached, so there is no process object to wait on and the marker is
    // polled for instead, for at most 30 seconds.
    while (!QFile::exists(marker) && !guard.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(QFile::exists(marker));
}

}  // namespace
