/*
 * Mixes the playing voices into one block of interleaved float samples. play sets up a voice, and
 * each render call clears the block, lets mixVoice add every playing voice from its own position,
 * then applies the main volume and clamps the sum. Positions persist between calls, so a sound
 * continues across blocks until its buffer runs out. The caller must pass a valid voice index and
 * room for frames times channels.
 */
#include "menu/key_mixer.h"

#include <algorithm>
#include <cmath>

namespace ordivo {

void KeyMixer::play(int index, std::shared_ptr<const SoundBuffer> buffer, float rate,
                    float volume) {
    Voice& v = voices_[std::size_t(index)];
    v.buffer = std::move(buffer);
    v.position = 0;
    v.rate = rate;
    v.volume = volume;
    // An empty buffer has nothing to read, and a rate of zero would never reach the end, so such a
    // voice does not start.
    v.playing = v.buffer && v.buffer->frames() > 0 && rate > 0;
}

void KeyMixer::silence() {
    for (Voice& v : voices_) v.playing = false;
}

bool KeyMixer::render(float* out, int frames) {
    const int channels = std::max(format_.channels, 1);
    std::fill(out, out + std::size_t(frames) * std::size_t(channels), 0.0f);
    bool sounded = false;
    for (Voice& v : voices_) {
        if (!v.playing) continue;
        mixVoice(v, out, frames);
        sounded = true;
    }
    if (!sounded) return false;
    for (int i = 0; i < frames * channels; ++i) {
        out[i] = std::clamp(out[i] * mainVolume_, -1.0f, 1.0f);
    }
    return true;
}

void KeyMixer::mixVoice(Voice& v, float* out, int frames) const {
    const SoundBuffer& b = *v.buffer;
    const int length = b.frames();
    const int inChannels = b.format.channels;
    const int outChannels = std::max(format_.channels, 1);
    // A buffer recorded at another rate than the stream's plays at its own
    // pitch first, then at the voice's rate.
    const double step =
        double(v.rate) * double(b.format.sampleRate) / double(std::max(format_.sampleRate, 1));
    for (int f = 0; f < frames; ++f) {
        const auto i = static_cast<int>(v.position);
        if (i >= length) {
            v.playing = false;
            return;
        }
        const float t = float(v.position - double(i));
        for (int c = 0; c < outChannels; ++c) {
            // Output channels beyond the buffer's repeat its last one, so a mono click is heard on
            // both sides of a stereo stream.
            const int from = std::min(c, inChannels - 1);
            const float a = b.samples[std::size_t(i * inChannels + from)];
            // Past the last frame the sound fades to silence.
            const float z =
                i + 1 < length ? b.samples[std::size_t((i + 1) * inChannels + from)] : 0;
            out[f * outChannels + c] += (a + (z - a) * t) * v.volume;
        }
        // For example, a 44100 Hz buffer at rate 1 in a 48000 Hz stream advances 0.91875 frames
        // per output frame; the fraction weights the two neighbouring samples.
        v.position += step;
    }
    if (v.position >= length) v.playing = false;
}

}  // namespace ordivo
