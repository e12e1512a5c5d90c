#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

namespace ordivo {

struct Clip;
class ClipHistory;

// The client of the Lumbra service: it sends links, texts and files to the
// user's Lumbra account with the credentials Lumbra's own setup leaves on this
// computer. No state between calls: the credentials are read afresh each time.
class Lumbra final {
  public:
    // The service's base address, anonymous key and the user's token.
    struct Config {
        QString url;
        QString anon;
        QString token;
        friend bool operator==(const Config&, const Config&) = default;
    };

    // One upload: a link, a text, or a file with its name, MIME type and
    // whole content.
    struct Item {
        enum class Kind { link, text, file };
        Kind kind = Kind::text;
        // link: the address; text: the text; file: the display name.
        QString value;
        QString mime;
        QByteArray data;

        static Item link(QString address) { return {Kind::link, std::move(address), {}, {}}; }
        static Item text(QString text) { return {Kind::text, std::move(text), {}, {}}; }
        static Item file(QString name, QString mime, QByteArray data) {
            return {Kind::file, std::move(name), std::move(mime), std::move(data)};
        }
        friend bool operator==(const Item&, const Item&) = default;
    };

    // One complete HTTP request.
    struct Request {
        QUrl url;
        QByteArray method;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Seconds without any progress before the request is given up.
        double timeout = 0;
    };

    // The largest file sent, in bytes (25 MiB).
    static constexpr qint64 largestFile = 26'214'400;
    static constexpr double defaultTimeout = 60;

    // None on success, else the sentence the user reads.
    using Outcome = std::optional<QString>;

    // The credentials file's content, or nothing when it is missing or
    // incomplete.
    static std::optional<Config> config();
    // "Lumbra/capturador.env" in the user's data folder.
    static QString credentialsPath();
    // The credentials in the file at `path`; none when it is missing, not
    // UTF-8 or incomplete.
    static std::optional<Config> configAt(const QString& path);
    static std::optional<Config> parse(const QString& text);

    static Request request(const Item& item, const Config& config, double timeout = defaultTimeout);
    // The header values of a file's name: non-ASCII and control characters as "_",
    // and the UTF-8 bytes percent-encoded.
    static QByteArray plainName(const QString& name);
    static QByteArray encodedName(const QString& name);

    // Sends the items one after the other off the main thread, stopping at
    // the first failure; `done` gets the outcome on the main thread.
    static void send(QList<Item> items, std::function<void(Outcome)> done,
                     double timeout = defaultTimeout);
    // The same, on the calling thread, which it blocks until every request
    // has ended.
    static Outcome sendNow(const QList<Item>& items, const std::optional<Config>& config,
                           double timeout = defaultTimeout);

    // Whether the whole text is one web address ("http://" or "https://",
    // lower case, then no white space): such a text is sent as a link.
    static bool isWebAddress(const QString& text);
    // A file on disk as an item: none when it cannot be read or is larger
    // than `largestFile`.
    static std::optional<Item> fileItem(const QString& path);
    // The items a clip gives; image clips are read from `clipboardDir`.
    static QList<Item> items(const Clip& clip, const QString& clipboardDir);

    // Sends the clip's items in the background; on the main thread afterwards
    // logs the outcome, plays its sound and, on success, marks the clip in
    // `history`.
    static void save(const Clip& clip, ClipHistory& history);
};

}  // namespace ordivo
