/*
 * Queues one-shot sounds and adds them to the samples a render callback supplies.
 */
#include "platform/audio_output.h"

#include <algorithm>

namespace ordivo {

void AudioOutput::playOver(const QString& name, std::vector<float> samples) {
    (void)name;
    if (!isRunning() || samples.empty()) return;
    overlays_.push_back({std::move(samples), 0});
    // Comes after the push, since a wake may ask for samples at once.
    wake();
}

bool AudioOutput::renderMixed(const Render& render, float* out, int frames, int channels) {
    const std::size_t count = std::size_t(std::max(frames, 0)) * std::size_t(std::max(channels, 1));
    const bool rendered = render && render(out, frames);
    if (!rendered) std::fill(out, out + count, 0.0f);
    if (overlays_.empty()) return rendered;
    for (Overlay& overlay : overlays_) {
        // A sound with 100 samples left in a 256-sample buffer adds 100; the rest keeps the
        // render's output.
        const std::size_t n = std::min(count, overlay.samples.size() - overlay.position);
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = std::clamp(out[i] + overlay.samples[overlay.position + i], -1.0f, 1.0f);
        }
        overlay.position += n;
    }
    // Finished sounds go, but this buffer still holds their end.
    std::erase_if(overlays_, [](const Overlay& o) { return o.position >= o.samples.size(); });
    return true;
}

}  // namespace ordivo
