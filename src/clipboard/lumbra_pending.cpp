#include "clipboard/lumbra.h"

namespace ordivo {

// TODO(subsystem 8): the Lumbra client reads its credentials file and sends
// the clip's items; until then nothing is configured and nothing is sent.
std::optional<Lumbra::Config> Lumbra::config() {
    return std::nullopt;
}

void Lumbra::save(const Clip& clip, ClipHistory& history) {
    (void)clip;
    (void)history;
}

}  // namespace ordivo
