/*
 * Parses two files of a process's proc folder into its parent's pid and a printable command line;
 * a failed read or a stat line that does not parse gives none rather than a half-filled result.
 */
#include "platform/process_info.h"

#include <QFile>

namespace ordivo {

namespace {

std::optional<QByteArray> readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

}  // namespace

std::optional<ProcessInfo> readProcProcess(std::int32_t pid, const QString& procRoot) {
    if (pid <= 0) return std::nullopt;
    const QString folder = procRoot + QLatin1Char('/') + QString::number(pid) + QLatin1Char('/');
    const std::optional<QByteArray> stat = readAll(folder + QStringLiteral("stat"));
    const std::optional<QByteArray> cmdline = readAll(folder + QStringLiteral("cmdline"));
    if (!stat || !cmdline) return std::nullopt;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses,
    // so the fields after it start at the last ')'.
    const qsizetype open = stat->indexOf('(');
    const qsizetype close = stat->lastIndexOf(')');
    if (open < 0 || close < open) return std::nullopt;
    // For "7 (a) b) S 1 7" the last ')' leaves " S 1 7", split into "S", "1" and "7", so index 1
    // is the parent.
    const QList<QByteArray> fields = stat->mid(close + 1).simplified().split(' ');
    bool ok = false;
    ProcessInfo info;
    // With too few fields `ok` stays false, and the line is refused below.
    info.parentPid = fields.size() > 1 ? fields[1].toInt(&ok) : 0;
    if (!ok) return std::nullopt;
    QByteArray args = *cmdline;
    while (args.endsWith('\0')) args.chop(1);
    // The NULs left now stand between arguments: "ls\0-l\0" becomes "ls -l".
    info.commandLine = args.isEmpty()
                           ? QLatin1Char('[') +
                                 QString::fromUtf8(stat->mid(open + 1, close - open - 1)) +
                                 QLatin1Char(']')
                           : QString::fromUtf8(args.replace('\0', ' '));
    return info;
}

}  // namespace ordivo
