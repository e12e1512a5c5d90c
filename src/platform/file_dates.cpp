/*
 * Asks statx for the timestamps needed and turns them into seconds since 2001, giving none when
 * the call fails or no usable date came back.
 */
#include "platform/file_dates.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>

namespace ordivo::FileDates {

namespace {

double seconds(const struct statx_timestamp& t) {
    // A Unix time of 978307201 s and 500000000 ns gives 1.5; times before 2001 come out negative.
    return double(t.tv_sec) - kUnixToReference + double(t.tv_nsec) / 1e9;
}

std::optional<struct statx> stat(const QString& path, unsigned mask) {
    struct statx st {};
    const QByteArray native = QFile::encodeName(path);
    if (::statx(AT_FDCWD, native.constData(), 0, mask, &st) != 0) return std::nullopt;
    return st;
}

}  // namespace

std::optional<double> created(const QString& path) {
    const auto st = stat(path, STATX_BTIME | STATX_MTIME);
    if (!st) return std::nullopt;
    // A successful call may still lack the birth time; the returned mask tells, and without this
    // check an unfilled field would pass for a date.
    if (st->stx_mask & STATX_BTIME) return seconds(st->stx_btime);
    if (st->stx_mask & STATX_MTIME) return seconds(st->stx_mtime);
    return std::nullopt;
}

std::optional<double> modified(const QString& path) {
    const auto st = stat(path, STATX_MTIME);
    if (!st || !(st->stx_mask & STATX_MTIME)) return std::nullopt;
    return seconds(st->stx_mtime);
}

}  // namespace ordivo::FileDates
