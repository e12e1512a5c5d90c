// Writes the twelve key-click sounds "<kit>-<n>.wav" (16-bit PCM, mono,
// 44.1 kHz) into the folder given as the only argument. The clicks are
// synthesised from decaying partials and a burst of filtered noise; the
// random numbers come from fixed seeds, so running it again writes the same
// bytes. Usage: ordivo-key-kits resources/KeySounds
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// One decaying sine component of a click.
struct Partial {
    double hz;
    double gain;
    // Seconds for the amplitude to fall to 1/e.
    double decay;
};

// The sound of one kit: its partials, its noise burst, an optional second
// transient (the snap of a click jacket) and its length.
struct Kit {
    const char* name;
    std::vector<Partial> partials;
    double noiseGain;
    double noiseDecay;
    // One-pole low-pass coefficient of the noise: near 1 is darker.
    double noiseDarkness;
    double snapAt;  // seconds; 0 for none
    double snapGain;
    double seconds;
};

const std::vector<Kit> kKits = {
    // A low, rounded thock.
    {"lineal",
     {{170, 0.55, 0.020}, {340, 0.22, 0.012}, {1150, 0.08, 0.004}},
     0.30,
     0.004,
     0.85,
     0,
     0,
     0.085},
    // A firmer bump with more mid-range.
    {"tactil",
     {{260, 0.40, 0.014}, {720, 0.30, 0.008}, {2100, 0.12, 0.003}},
     0.45,
     0.003,
     0.6,
     0.012,
     0.25,
     0.075},
    // Two bright snaps, press and release of the jacket.
    {"clicky",
     {{420, 0.25, 0.010}, {3300, 0.30, 0.003}, {5200, 0.15, 0.002}},
     0.55,
     0.002,
     0.25,
     0.007,
     0.60,
     0.060},
};

// A uniform number in [-1, 1] from the generator's raw output alone, so the
// result does not depend on the standard library's distributions.
double noise(std::mt19937& random) {
    return double(random()) / double(std::mt19937::max()) * 2.0 - 1.0;
}

std::vector<double> synthesise(const Kit& kit, int variant) {
    std::mt19937 random(std::uint32_t(1000 * variant + kit.name[0]));
    // Each variant is a slightly different key: pitch and noise move a little.
    const double detune = 1.0 + 0.04 * noise(random);
    const double noiseGain = kit.noiseGain * (1.0 + 0.15 * noise(random));
    const int frames = int(kit.seconds * kRate);
    std::vector<double> out(std::size_t(frames), 0.0);
    double low = 0;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        double s = 0;
        for (const Partial& p : kit.partials) {
            s += p.gain * std::exp(-t / p.decay) * std::sin(2 * kPi * p.hz * detune * t);
        }
        low = kit.noiseDarkness * low + (1 - kit.noiseDarkness) * noise(random);
        s += noiseGain * std::exp(-t / kit.noiseDecay) * low;
        if (kit.snapAt > 0 && t >= kit.snapAt) {
            const double u = t - kit.snapAt;
            s += kit.snapGain * std::exp(-u / 0.0015) * noise(random);
        }
        // A 1 ms fade-in keeps the start from popping.
        out[std::size_t(i)] = s * std::min(1.0, t / 0.001);
    }
    const double peak =
        std::max(1e-9, std::abs(*std::max_element(out.begin(), out.end(), [](double a, double b) {
                     return std::abs(a) < std::abs(b);
                 })));
    for (double& s : out) s *= 0.8 / peak;
    return out;
}

void put16(std::string& b, std::uint16_t v) {
    b += char(v & 0xFF);
    b += char(v >> 8);
}
void put32(std::string& b, std::uint32_t v) {
    put16(b, std::uint16_t(v & 0xFFFF));
    put16(b, std::uint16_t(v >> 16));
}

bool writeWav(const std::string& path, const std::vector<double>& samples) {
    const auto dataBytes = std::uint32_t(samples.size() * 2);
    std::string b = "RIFF";
    put32(b, 36 + dataBytes);
    b += "WAVEfmt ";
    put32(b, 16);
    put16(b, 1);  // integer PCM
    put16(b, 1);  // mono
    put32(b, kRate);
    put32(b, kRate * 2);
    put16(b, 2);
    put16(b, 16);
    b += "data";
    put32(b, dataBytes);
    for (double s : samples) {
        put16(b, std::uint16_t(std::int16_t(std::lround(std::clamp(s, -1.0, 1.0) * 32767))));
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ordivo-key-kits FOLDER\n");
        return 2;
    }
    for (const Kit& kit : kKits) {
        for (int n = 1; n <= 4; ++n) {
            const std::string path =
                std::string(argv[1]) + "/" + kit.name + "-" + std::to_string(n) + ".wav";
            if (!writeWav(path, synthesise(kit, n))) {
                std::fprintf(stderr, "ordivo-key-kits: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
