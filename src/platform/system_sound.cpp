#include "platform/system_sound.h"

#include <cmath>
#include <numbers>

#include "platform/platform.h"

namespace ordivo::SystemSound {

namespace {

// One partial: a sine gliding from `from` to `to` Hz, at `level`.
struct Partial {
    double from, to, level;
};

// A struck sound: a quick rise, then an exponential fall with time constant
// `decay`, over `length` seconds.
struct Voice {
    double length, attack, decay;
    std::vector<Partial> partials;
};

// A soft, bright pop: a short downward glide.
const Voice kPop{0.09, 0.002, 0.018, {{880, 420, 0.42}, {1760, 840, 0.08}}};
// A low, dull thud: a fundamental under two weak overtones.
const Voice kBasso{0.32, 0.006, 0.075, {{110, 92, 0.5}, {220, 184, 0.16}, {330, 276, 0.06}}};

}  // namespace

QString name(Name sound) {
    return sound == pop ? QStringLiteral("Pop") : QStringLiteral("Basso");
}

std::vector<float> samples(Name sound, const AudioFormat& format) {
    const Voice& voice = sound == pop ? kPop : kBasso;
    const int rate = std::max(format.sampleRate, 1);
    const int channels = std::max(format.channels, 1);
    const int frames = int(voice.length * rate);
    std::vector<float> out(std::size_t(frames) * std::size_t(channels));
    std::vector<double> phase(voice.partials.size(), 0.0);
    for (int f = 0; f < frames; ++f) {
        const double t = double(f) / rate;
        const double progress = t / voice.length;
        const double envelope =
            std::min(1.0, t / voice.attack) * std::exp(-t / voice.decay) * (1.0 - progress);
        double value = 0;
        for (std::size_t p = 0; p < voice.partials.size(); ++p) {
            const Partial& partial = voice.partials[p];
            const double hz = partial.from + (partial.to - partial.from) * progress;
            phase[p] += 2 * std::numbers::pi * hz / rate;
            value += partial.level * std::sin(phase[p]);
        }
        for (int c = 0; c < channels; ++c) {
            out[std::size_t(f) * std::size_t(channels) + std::size_t(c)] = float(value * envelope);
        }
    }
    return out;
}

void play(Name sound) {
    AudioOutput& output = Platform::current().audio();
    // A stream someone keeps open is shared as it is; otherwise one is
    // opened with nothing of its own to play.
    if (!output.isRunning() && output.start(AudioFormat{}, {})) return;
    const std::optional<AudioFormat> format = output.runningFormat();
    if (!format) return;
    output.playOver(name(sound), samples(sound, *format));
}

}  // namespace ordivo::SystemSound
