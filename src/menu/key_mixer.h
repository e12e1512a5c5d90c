#pragma once

#include <memory>
#include <vector>

#include "platform/audio_output.h"

namespace ordivo {

// A decoded sound in memory: interleaved samples in its own format.
struct SoundBuffer {
    AudioFormat format;
    std::vector<float> samples;
    int frames() const { return format.channels > 0 ? int(samples.size()) / format.channels : 0; }
};

// A fixed pool of voices, each playing one shared buffer at its own rate
// (resampled by linear interpolation) and volume, summed into one output
// and scaled by the main volume. Nothing here allocates once the pool
// exists, so rendering costs the same however long the program has run.
class KeyMixer {
  public:
    struct Voice {
        std::shared_ptr<const SoundBuffer> buffer;
        // In frames of the buffer.
        double position = 0;
        float rate = 1;
        float volume = 1;
        bool playing = false;
    };

    explicit KeyMixer(int voices = 0) : voices_(std::size_t(voices)) {}

    // The layout the output stream was opened with.
    void setFormat(const AudioFormat& format) { format_ = format; }
    const AudioFormat& format() const { return format_; }
    void setMainVolume(float volume) { mainVolume_ = volume; }
    float mainVolume() const { return mainVolume_; }

    int voiceCount() const { return int(voices_.size()); }
    const Voice& voice(int index) const { return voices_[std::size_t(index)]; }
    // Starts voice `index` at the beginning of `buffer`, cutting whatever it
    // played.
    void play(int index, std::shared_ptr<const SoundBuffer> buffer, float rate, float volume);
    // Every voice falls silent.
    void silence();

    // Writes the next `frames` frames of the mix over `out`; false when no
    // voice sounded (then `out` holds silence).
    bool render(float* out, int frames);

  private:
    // Adds one voice's next `frames` frames into `out`.
    void mixVoice(Voice& voice, float* out, int frames) const;

    std::vector<Voice> voices_;
    AudioFormat format_;
    float mainVolume_ = 1;
};

}  // namespace ordivo
