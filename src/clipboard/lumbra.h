#pragma once

#include <QString>
#include <optional>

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

    // The credentials file's content, or nothing when it is missing or
    // incomplete.
    static std::optional<Config> config();

    // Sends the clip's items in the background; on the main thread afterwards
    // logs the outcome, plays its sound and, on success, marks the clip in
    // `history`.
    static void save(const Clip& clip, ClipHistory& history);
};

}  // namespace ordivo
