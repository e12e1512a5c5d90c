/*
 * Loads a RIFF/WAVE file whole and turns its first data chunk into interleaved float samples.
 * readWav() walks the chunks, readLayout() accepts or refuses the format, and sampleAt() converts
 * one sample by that layout. The format chunk has to come before the data, and anything malformed
 * or unsupported gives no sound at all.
 */
#include "menu/wav_file.h"

#include <QFile>
#include <QtEndian>
#include <cstring>

namespace ordivo {

namespace {

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

struct Layout {
    std::uint16_t encoding = 0;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
};

std::uint16_t u16(const char* p) {
    return qFromLittleEndian<std::uint16_t>(p);
}
std::uint32_t u32(const char* p) {
    return qFromLittleEndian<std::uint32_t>(p);
}

std::optional<Layout> readLayout(const QByteArray& chunk) {
    if (chunk.size() < 16) return std::nullopt;
    const char* p = chunk.constData();
    // A rate of 2^31 or more turns negative in the int and is refused by the range test below.
    Layout l{u16(p), u16(p + 2), int(u32(p + 4)), u16(p + 14)};
    // The extensible header names the real encoding in its sub-format.
    if (l.encoding == kExtensible) {
        if (chunk.size() < 26) return std::nullopt;
        // The sub-format starts at byte 24, and its first two bytes carry the encoding code.
        l.encoding = u16(p + 24);
    }
    const bool pcm =
        l.encoding == kPcm && (l.bits == 8 || l.bits == 16 || l.bits == 24 || l.bits == 32);
    const bool flt = l.encoding == kFloat && l.bits == 32;
    if (!(pcm || flt) || l.channels < 1 || l.sampleRate < 1) return std::nullopt;
    return l;
}

float sampleAt(const char* p, const Layout& l) {
    if (l.encoding == kFloat) {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    switch (l.bits) {
        case 8:
            // 8-bit samples are unsigned with silence at 128: 0 gives -1.0 and 255 about 0.992.
            return (float(std::uint8_t(*p)) - 128.0f) / 128.0f;
        case 16:
            return float(qFromLittleEndian<std::int16_t>(p)) / 32768.0f;
        case 24: {
            // The three bytes go to the top of the word so that shifting back copies the sign: 00
            // 00 80 becomes -8388608, which is -1.0.
            const std::int32_t v = std::int32_t(std::uint32_t(std::uint8_t(p[0])) << 8 |
                                                std::uint32_t(std::uint8_t(p[1])) << 16 |
                                                std::uint32_t(std::uint8_t(p[2])) << 24) >>
                                   8;
            return float(v) / 8388608.0f;
        }
        default:
            return float(qFromLittleEndian<std::int32_t>(p)) / 2147483648.0f;
    }
}

}  // namespace

std::optional<SoundBuffer> readWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray all = file.readAll();
    if (all.size() < 12 || !all.startsWith("RIFF") || all.mid(8, 4) != "WAVE") return std::nullopt;
    std::optional<Layout> layout;
    qsizetype at = 12;
    while (at + 8 <= all.size()) {
        const QByteArray id = all.mid(at, 4);
        const qsizetype size = u32(all.constData() + at + 4);
        const qsizetype body = at + 8;
        // A chunk that claims more than the file holds refuses the whole file.
        if (body + size > all.size()) return std::nullopt;
        if (id == "fmt ") layout = readLayout(all.mid(body, size));
        if (id == "data") {
            if (!layout) return std::nullopt;
            const int bytes = layout->bits / 8;
            // Rounds down to whole frames: 10 bytes of 16-bit stereo hold 5 samples, of which 4
            // are kept.
            const qsizetype count = size / bytes / layout->channels * layout->channels;
            SoundBuffer sound{{layout->sampleRate, layout->channels}, {}};
            sound.samples.resize(std::size_t(count));
            for (qsizetype i = 0; i < count; ++i) {
                sound.samples[std::size_t(i)] =
                    sampleAt(all.constData() + body + i * bytes, *layout);
            }
            return sound;
        }
        // Chunks are padded to an even length.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace ordivo
