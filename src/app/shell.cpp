/*
 * Starts a program with its output sent into a pipe, then loops until it ends or the time limit
 * passes, collecting output and checking for the exit on each pass. Setup, wait loop and clean-up
 * all happen within one `run` call, which blocks its caller and keeps no state for the next.
 * Failures to start and time-outs come back as status -1 with a message in place of the output.
 */
#include "app/shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <cmath>
#include <vector>

#include "platform/platform.h"

extern char** environ;

namespace ordivo::Shell {

namespace {

QString reasonFor(int error) {
    switch (error) {
        case ENOENT:
            return QStringLiteral("el archivo no existe");
        case EACCES:
            return QStringLiteral("no hay permiso para ejecutarlo");
        case ENOEXEC:
            return QStringLiteral("no es un programa ejecutable");
        case ENOTDIR:
            return QStringLiteral("la ruta no es válida");
        case ENOMEM:
            return QStringLiteral("no hay memoria suficiente");
        default:
            return QStringLiteral("error del sistema %1").arg(error);
    }
}

// `Stateless` makes a sequence cut off at the end an error too, instead of bytes held for a next
// call. The conversion happens on assignment to `text`, so `hasError` has to be asked after it.
QString decodeStrict(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return QString();
    return text;
}

// A tool killed by a signal reports the signal's number: SIGKILL gives 9, just like an exit with
// 9.
int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return WTERMSIG(waitStatus);
    return -1;
}

// Reads what is in the pipe now. Returns false at end of file.
bool drain(int fd, QByteArray& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0;  // 0 is end of file; EAGAIN means "nothing more for now"
    }
}

// The descriptor turns readable when the process ends. On -1, from a build without the call or a
// kernel that refuses it, `run` checks at short intervals instead.
int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

}  // namespace

Result run(const QString& path, const QStringList& arguments, double timeoutSeconds) {
    const QString name = path;
    std::optional<QString> program = Platform::installed()
                                         ? Platform::current().tools().resolve(path)
                                         : std::optional<QString>(path);
    if (!program) {
        return {-1, QStringLiteral("No se pudo iniciar “%1”: no está disponible en este sistema.")
                        .arg(name)};
    }

    int fds[2];
    // Close-on-exec keeps these two descriptors out of the started program; the copies made by
    // `adddup2` on its standard output and error lack the flag and stay open.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {-1, QStringLiteral("No se pudo iniciar “%1”: %2.").arg(name, reasonFor(errno))};

    // `argv` points into these arrays, so they must stay alive and unchanged until the spawn is
    // done.
    std::vector<QByteArray> argStorage;
    argStorage.push_back(QFile::encodeName(*program));
    for (const QString& arg : arguments) argStorage.push_back(arg.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : argStorage) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A process group of its own, so a time-out can stop what the tool started.
    posix_spawnattr_setpgroup(&attr, 0);
    // Blocked and ignored signals survive exec. The tool therefore starts with nothing blocked and
    // SIGPIPE at its default, whatever the calling thread has set.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&attr, &noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int spawnError = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    if (spawnError != 0) {
        ::close(fds[0]);
        return {-1,
                QStringLiteral("No se pudo iniciar “%1”: %2.").arg(name, reasonFor(spawnError))};
    }

    const int readFd = fds[0];
    ::fcntl(readFd, F_SETFL, ::fcntl(readFd, F_GETFL) | O_NONBLOCK);
    // Wakes the poll when the tool ends even if a grandchild keeps the pipe open.
    const int pidFd = openPidFd(pid);

    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    // A negative, infinite or NaN limit means none; 0 times out on the first pass, and 1.5 gives
    // 1500 ms.
    const bool hasTimeout = std::isfinite(timeoutSeconds) && timeoutSeconds >= 0;
    const qint64 limitMs = hasTimeout ? static_cast<qint64>(timeoutSeconds * 1000.0) : -1;
    // End of file can arrive because `run` closed its own write end after the spawn. From then on
    // the pipe stays out of the poll set, where it would end every wait at once.
    bool pipeOpen = true;
    int waitStatus = 0;
    bool ended = false;
    bool timedOut = false;
    bool lostTrack = false;

    while (!ended) {
        pollfd polls[2];
        int count = 0;
        if (pipeOpen) polls[count++] = {readFd, POLLIN, 0};
        if (pidFd >= 0) polls[count++] = {pidFd, POLLIN, 0};
        int slice = pidFd >= 0 ? 1000 : 20;
        if (limitMs >= 0) {
            const qint64 left = limitMs - clock.elapsed();
            if (left <= 0) {
                timedOut = true;
                break;
            }
            // With 300 ms left, a slice of 1000 shrinks to 300, so the wait does not overrun the
            // limit.
            slice = static_cast<int>(std::min<qint64>(slice, left));
        }
        if (count > 0) {
            ::poll(polls, count, slice);
        } else {
            ::usleep(static_cast<useconds_t>(slice) * 1000);
        }
        // Reading while the tool runs keeps it from blocking on a full pipe.
        if (pipeOpen && !drain(readFd, output)) pipeOpen = false;
        pid_t r;
        do {
            r = ::waitpid(pid, &waitStatus, WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r < 0) lostTrack = true;  // the status is gone (SIGCHLD ignored elsewhere)
        if (r == pid || r < 0) ended = true;
    }

    // The tool leads its own group, so `-pid` reaches it and whatever stayed in that group. The
    // wait afterwards reaps the killed tool, so no zombie is left.
    if (timedOut) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
        }
    } else if (pipeOpen) {
        // The read end is non-blocking, so this stops at an empty pipe even when a surviving child
        // holds the write end.
        drain(readFd, output);  // what the tool wrote just before it ended
    }
    if (pidFd >= 0) ::close(pidFd);
    ::close(readFd);

    if (timedOut) {
        return {-1, QStringLiteral("“%1” no terminó en %2 s y se detuvo.")
                        .arg(name, QString::number(timeoutSeconds))};
    }
    // Without the tool's status nothing says it succeeded.
    if (lostTrack) return {-1, decodeStrict(output)};
    return {statusOf(waitStatus), decodeStrict(output)};
}

}  // namespace ordivo::Shell
