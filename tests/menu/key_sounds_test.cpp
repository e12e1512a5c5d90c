// Key sounds: which key events click and how, the settings they follow, the
// kits they load from the sound folder, and the mix the output is fed.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/defaults_keys.h"
#include "menu/key_mixer.h"
#include "menu/key_sounds.h"
#include "menu/wav_file.h"
#include "platform/sim/sim_platform.h"
#include "platform/system_sound.h"
#include "support/log_lines.h"

using namespace ordivo;

namespace {

// Codes injected by the tests below. Return is one of the keys whose clicks are lowered, G an
// ordinary one.
constexpr int kReturn = 36;
constexpr int kG = 5;

// --- The mixer against hand-computed buffers.

struct MixVoice {
    // One channel only: the test wraps these samples in a buffer declared as mono.
    std::vector<float> samples;
    int sampleRate;
    // Playing speed on top of any difference between the buffer's and the output's sample rates.
    // At 0.5 every second output frame falls halfway between two samples and is interpolated.
    float rate;
    float volume;
};

struct MixCase {
    const char* name;
    std::vector<MixVoice> voices;
    AudioFormat output;
    float mainVolume;
    // Interleaved samples of the output. The length also decides how much is rendered, so it has
    // to be a multiple of the channel count.
    std::vector<float> expected;
};

// Renders each case in one go and compares it sample by sample, then renders again to see that the
// ended voices leave silence behind.
TEST(KeyMixerTest, MixesVoicesAtTheirRatesAndVolumesAsComputedByHand) {
    const std::vector<float> a = {1.0f, 0.5f, 0.0f, -0.5f};
    const std::vector<float> b = {0.2f, 0.4f, 0.6f, 0.8f};
    // In the first case the opening sample is (1.0 * 1.0 + 0.2 * 0.5) * 0.5 = 0.55, voice volumes
    // first and main volume last. In the second, b is read at 0, 1.5, 3 and 4.5, giving 0.2, 0.5,
    // 0.8 and nothing; the opening sum 1.0 + 0.2 is clipped to 1.0.
    const MixCase cases[] = {
        // b at half speed: 0.2 0.3 … 0.8 and a half step fading past its end.
        {"two voices, rates 1 and 0.5",
         {{a, 100, 1.0f, 1.0f}, {b, 100, 0.5f, 0.5f}},
         {100, 1},
         0.5f,
         {0.55f, 0.325f, 0.1f, -0.125f, 0.15f, 0.175f, 0.2f, 0.1f, 0.0f}},
        {"double speed skips every other frame",
         {{a, 100, 2.0f, 1.0f}, {b, 100, 1.5f, 1.0f}},
         {100, 1},
         1.0f,
         {1.0f, 0.5f, 0.8f, 0.0f}},
        // A buffer at half the stream's rate plays at half speed first.
        {"buffer at half the stream's rate",
         {{b, 50, 1.0f, 1.0f}},
         {100, 1},
         1.0f,
         {0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.4f, 0.0f}},
        {"the sum is clipped, a mono buffer fills both channels",
         {{a, 100, 1.0f, 1.0f}, {a, 100, 1.0f, 1.0f}},
         {100, 2},
         1.0f,
         {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, -1.0f, -1.0f}},
    };
    for (const MixCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyMixer mixer(8);
        mixer.setFormat(c.output);
        mixer.setMainVolume(c.mainVolume);
        for (std::size_t i = 0; i < c.voices.size(); ++i) {
            const MixVoice& v = c.voices[i];
            auto sound = std::make_shared<SoundBuffer>(SoundBuffer{{v.sampleRate, 1}, v.samples});
            // Each voice takes its own index, so the voices of a case sound together and none
            // replaces another.
            mixer.play(int(i), sound, v.rate, v.volume);
        }
        // Filled with 9, which no clipped mix can produce, so a sample that render leaves
        // unwritten shows up.
        std::vector<float> out(c.expected.size(), 9.0f);
        // render counts frames, not samples: the stereo case has 8 samples and asks for 4 frames.
        EXPECT_TRUE(mixer.render(out.data(), int(out.size()) / c.output.channels));
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i], c.expected[i], 1e-6) << "sample " << i;
        }
        // Every voice has run out: silence, and the output may rest.
        std::vector<float> rest(4, 9.0f);
        // The false result tells the output that nothing sounds any more. The buffer must still be
        // overwritten with zeros, or the 9s would be heard.
        EXPECT_FALSE(mixer.render(rest.data(), 4 / c.output.channels));
        EXPECT_EQ(rest, std::vector<float>(4, 0.0f));
    }
}

// --- Reading sound files.

// A RIFF/WAVE file: the format chunk, an odd-sized chunk that is padded,
// then the data.
QByteArray wavBytes(std::uint16_t encoding, std::uint16_t channels, std::uint16_t bits,
                    const QByteArray& data) {
    // The lowest n bytes of v, least significant first, as RIFF stores its numbers: le(8000, 4)
    // gives 40 1F 00 00.
    auto le = [](std::uint32_t v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i) b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    // Sixteen bytes: encoding, channels, sample rate, bytes per second, bytes per frame and bits
    // per sample. For 16-bit stereo at 8000 Hz the derived fields are 32000 and 4.
    QByteArray fmt = le(encoding, 2) + le(channels, 2) + le(8000, 4) +
                     le(8000u * channels * bits / 8, 4) + le(channels * bits / 8, 2) + le(bits, 2);
    // The LIST chunk declares 3 bytes but takes 4, because chunks start on even offsets. A reader
    // that skips only the declared size would look for the data chunk one byte too early.
    QByteArray body = "WAVE" + ("fmt " + le(16, 4) + fmt) + ("LIST" + le(3, 4) + "abc" + '\0') +
                      ("data" + le(std::uint32_t(data.size()), 4) + data);
    // The RIFF size covers everything after itself, the WAVE tag included.
    return "RIFF" + le(std::uint32_t(body.size()), 4) + body;
}

TEST(WavFileTest, ReadsEachSampleEncodingAndRefusesWhatIsNotOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("k.wav"));
    // Writes the bytes over the same file each time and closes it before reading, so that nothing
    // is left in the write buffer. The open is checked with EXPECT because an ASSERT cannot be
    // used in a function that returns a value.
    auto read = [&](const QByteArray& bytes) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        return readWav(path);
    };
    const float half = 0.5f;
    QByteArray floats(reinterpret_cast<const char*>(&half), 4);
    // Integers are scaled by half their range. 8-bit samples are unsigned around 0x80, so 0xC0 is
    // 64 / 128 = 0.5 and 0x00 is -1; the wider ones are signed, so 0x4000 is 16384 / 32768 = 0.5.
    // The byte counts are given because the literals contain zero bytes, which would otherwise end
    // them.
    const struct {
        const char* name;
        QByteArray file;
        std::vector<float> samples;
        int channels;
    } cases[] = {
        {"8-bit", wavBytes(1, 1, 8, QByteArray("\x80\xC0\x00", 3)), {0.0f, 0.5f, -1.0f}, 1},
        {"16-bit stereo", wavBytes(1, 2, 16, QByteArray("\x00\x40\x00\xC0", 4)), {0.5f, -0.5f}, 2},
        {"24-bit", wavBytes(1, 1, 24, QByteArray("\x00\x00\xC0", 3)), {-0.5f}, 1},
        {"32-bit", wavBytes(1, 1, 32, QByteArray("\x00\x00\x00\x40", 4)), {0.5f}, 1},
        {"float", wavBytes(3, 1, 32, floats), {0.5f}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SoundBuffer> sound = read(c.file);
        ASSERT_TRUE(sound.has_value());
        EXPECT_EQ(sound->format, (AudioFormat{8000, c.channels}));
        // Exact comparison is fine here: these values are halves and whole numbers, which a float
        // holds without rounding.
        EXPECT_EQ(sound->samples, c.samples);
    }
    const QByteArray good = wavBytes(1, 1, 16, QByteArray(4, '\0'));
    // The data chunk still declares 4 bytes while only 3 follow. The whole file is refused, not
    // read up to where it ends.
    EXPECT_FALSE(read(good.left(good.size() - 1)).has_value()) << "data cut short";
    EXPECT_FALSE(read(wavBytes(2, 1, 16, QByteArray(4, '\0'))).has_value()) << "compressed";
    EXPECT_FALSE(read(QByteArray("RIFX") + good.mid(4)).has_value()) << "not RIFF";
    EXPECT_FALSE(readWav(dir.filePath(QStringLiteral("none.wav"))).has_value());
}

// --- KeySounds on the simulated desktop.

class KeySoundsTest : public ::testing::Test {
  protected:
    // The KeySounds of each test are locals of the test body, so they are gone before this
    // platform and folder are.
    sim::SimPlatform platform;
    QTemporaryDir folder;

    // Copies the built-in files of `kit`, `count` of them.
    void provide(const char* kit, int count = 4) {
        for (int n = 1; n <= count; ++n) {
            const QString name = QStringLiteral("%1-%2.wav").arg(QLatin1String(kit)).arg(n);
            // QFile::copy does not overwrite, so a test can provide each kit only once.
            ASSERT_TRUE(QFile::copy(QStringLiteral(":/KeySounds/") + name, folder.filePath(name)));
        }
    }
    void turnOn(const QString& kit) {
        // Only stores the settings. Nothing changes in a KeySounds until its refresh() reads them.
        platform.defaults().set(Keys::keySounds, true);
        platform.defaults().set(Keys::keySoundKit, kit);
    }
    void key(int code, bool down, bool repeat = false) {
        platform.desktop().injectKey(code, down, 0, repeat);
        // Runs the pending work before returning, so that a test can count the clicks right after
        // the call.
        platform.clock().runPending();
    }
    // The rate and volume of every click so far, in order.
    static std::vector<std::pair<float, float>> clicks(const KeySounds& sounds) {
        std::vector<std::pair<float, float>> out;
        // Voices are handed out in a ring, so this lists every click only while fewer than kVoices
        // have been made; after that nextVoice() starts over from 0.
        for (int i = 0; i < sounds.nextVoice(); ++i) {
            out.emplace_back(sounds.mixer().voice(i).rate, sounds.mixer().voice(i).volume);
        }
        return out;
    }
};

TEST_F(KeySoundsTest, HeldKeyClicksOnceOnPressAndOnceQuieterOnReleaseAndModifiersNever) {
    provide("tactil");
    turnOn(QStringLiteral("tactil"));
    KeySounds sounds(folder.path());
    sounds.refresh();
    key(kG, true);
    // Repeats of a key that is held down: they must add no click to the one from the press.
    for (int i = 0; i < 5; ++i) key(kG, true, true);
    key(kG, false);
    // Modifier keys alone: shift, control, option, command.
    for (int modifier : {56, 59, 58, 55}) {
        key(modifier, true);
        key(modifier, false);
    }
    // Every click wakes the output once.
    ASSERT_EQ(platform.sound().wakes, 2);
    const auto got = clicks(sounds);
    // A press draws its rate from 0.94 to 1.06 and its volume from 0.75 to 0.95. A release
    // multiplies the drawn rate by 1.18 and the volume by 0.3, so it is heard higher and at 0.225
    // to 0.285.
    EXPECT_GE(got[0].first, 0.94f);
    EXPECT_LE(got[0].first, 1.06f);
    EXPECT_GE(got[0].second, 0.75f);
    EXPECT_LE(got[0].second, 0.95f);
    EXPECT_GE(got[1].first, 0.94f * 1.18f);
    EXPECT_LE(got[1].first, 1.06f * 1.18f);
    EXPECT_GE(got[1].second, 0.75f * 0.3f);
    EXPECT_LE(got[1].second, 0.95f * 0.3f);
}

TEST_F(KeySoundsTest, DeeperKeysChangeTheDrawnRateAndVolume) {
    provide("tactil");
    turnOn(QStringLiteral("tactil"));
    KeySounds sounds(folder.path());
    sounds.refresh();
    // The limits are the ordinary ranges times a factor for the key. For the deepest keys it is
    // 0.82, so 0.94 * 0.82 = 0.7708 and 1.06 * 0.82 = 0.8692, and their volume is 1.0 whatever was
    // drawn; 51 and 117 use 0.92 and keep the drawn volume. The release factors come on top, which
    // turns 1.0 into 0.3.
    const struct {
        int code;
        bool down;
        float rateLow, rateHigh, volumeLow, volumeHigh;
    } cases[] = {
        {kReturn, true, 0.7708f, 0.8692f, 1.0f, 1.0f},
        {kReturn, false, 0.7708f * 1.18f, 0.8692f * 1.18f, 0.3f, 0.3f},
        {49, true, 0.7708f, 0.8692f, 1.0f, 1.0f},
        {76, true, 0.7708f, 0.8692f, 1.0f, 1.0f},
        {51, true, 0.94f * 0.92f, 1.06f * 0.92f, 0.75f, 0.95f},
        {117, false, 0.94f * 0.92f * 1.18f, 1.06f * 0.92f * 1.18f, 0.225f, 0.285f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Enough draws that a wrong factor shows.
        for (int i = 0; i < 40; ++i) {
            InputEvent e;
            e.type = c.down ? EventType::KeyDown : EventType::KeyUp;
            e.keyCode = c.code;
            // Handed over directly, without the desktop's monitors, so a release needs no press
            // before it.
            sounds.hit(e);
            // nextVoice() is the slot the next click will take, so the last click is one before
            // it. Adding kVoices first keeps the remainder from going negative when the ring has
            // just wrapped to 0.
            const int last = (sounds.nextVoice() + KeySounds::kVoices - 1) % KeySounds::kVoices;
            const KeyMixer::Voice& v = sounds.mixer().voice(last);
            // The small margin allows for float rounding in the products.
            EXPECT_GE(v.rate, c.rateLow * 0.9999f);
            EXPECT_LE(v.rate, c.rateHigh * 1.0001f);
            EXPECT_GE(v.volume, c.volumeLow * 0.9999f);
            EXPECT_LE(v.volume, c.volumeHigh * 1.0001f);
        }
    }
}

TEST_F(KeySoundsTest, RefreshesInstallOnePairOfMonitorsAndOffRemovesThem) {
    provide("tactil");
    turnOn(QStringLiteral("tactil"));
    KeySounds sounds(folder.path());
    sounds.refresh();
    // A second refresh must leave the monitors as they are. With another pair installed, the one
    // press below would click twice.
    sounds.refresh();
    EXPECT_EQ(sounds.monitorCount(), 2);
    key(kG, true);
    EXPECT_EQ(sounds.nextVoice(), 1);
    // The local monitor hears our own windows' keys and passes them on.
    InputEvent own;
    own.type = EventType::KeyDown;
    own.keyCode = kG;
    // A value coming back means the event went on to the window and was not swallowed.
    EXPECT_TRUE(platform.desktop().injectToOwnWindows(own).has_value());
    EXPECT_EQ(sounds.nextVoice(), 2);

    platform.defaults().set(Keys::keySounds, false);
    sounds.refresh();
    EXPECT_EQ(sounds.monitorCount(), 0);
    EXPECT_FALSE(platform.sound().isRunning());
    key(kG, true);
    // Switching off does not reset the ring either: the count stays at the two clicks made before.
    EXPECT_EQ(sounds.nextVoice(), 2);

    // Back on with the same kit: the clicks in memory serve, no file is read.
    for (int n = 1; n <= 4; ++n)
        QFile::remove(folder.filePath(QStringLiteral("tactil-%1.wav").arg(n)));
    platform.defaults().set(Keys::keySounds, true);
    sounds.refresh();
    // With the files deleted, four buffers can only be those kept from the first load.
    EXPECT_EQ(sounds.bufferCount(), 4);
    key(kG, false);
    EXPECT_EQ(sounds.nextVoice(), 3);
    EXPECT_EQ(test::logCount(QStringLiteral("teclas:")), 0);
}

TEST_F(KeySoundsTest, KitsFollowTheSettingAndAMissingKitKeepsTheOldOne) {
    provide("tactil");
    provide("lineal", 1);
    KeySounds sounds(folder.path());
    // The steps share one KeySounds and build on each other, so their order matters. A setting
    // that names no kit falls back to tactil without a log line; clicky has no files here, so it
    // logs and the kit loaded before stays. missingLines is the running total, not the count for
    // one step.
    const struct {
        const char* setting;
        KeySounds::Kit kit;
        int buffers;
        int missingLines;
    } steps[] = {
        {"nada", KeySounds::Kit::tactil, 4, 0},
        {"lineal", KeySounds::Kit::lineal, 1, 0},
        {"tactil", KeySounds::Kit::tactil, 4, 0},
        {"clicky", KeySounds::Kit::tactil, 4, 1},
        // Every later refresh tries again.
        {"clicky", KeySounds::Kit::tactil, 4, 2},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.setting);
        turnOn(QString::fromLatin1(s.setting));
        sounds.refresh();
        ASSERT_TRUE(sounds.kit().has_value());
        EXPECT_EQ(*sounds.kit(), s.kit);
        EXPECT_EQ(sounds.bufferCount(), s.buffers);
        EXPECT_EQ(test::logCount(QStringLiteral("teclas: no encontré los sonidos de clicky")),
                  s.missingLines);
    }
    // The old kit keeps sounding.
    key(kG, true);
    EXPECT_EQ(sounds.nextVoice(), 1);
}

TEST_F(KeySoundsTest, VolumeAppliesWhileOffAndAClickReachesTheOutputScaled) {
    provide("tactil", 1);
    KeySounds sounds(folder.path());
    // Set before the sounds are ever turned on: refresh() takes over the volume even then.
    platform.defaults().set(Keys::keySoundVolume, 0.2);
    sounds.refresh();
    EXPECT_FLOAT_EQ(sounds.mixer().mainVolume(), 0.2f);
    // Written under the plain string key to store text where a number belongs. It reads as the
    // default, 0.5.
    platform.defaults().set(QStringLiteral("keySoundVolume"), QJsonValue(QStringLiteral("alto")));
    sounds.refresh();
    EXPECT_FLOAT_EQ(sounds.mixer().mainVolume(), 0.5f);

    turnOn(QStringLiteral("tactil"));
    sounds.refresh();
    ASSERT_TRUE(platform.sound().format.has_value());
    EXPECT_EQ(*platform.sound().format, (AudioFormat{44100, 1}));
    // At rate 1 one buffer sample goes to each output sample, so the two can be compared index by
    // index below.
    sounds.play(1.0f, 0.9f);
    EXPECT_EQ(platform.sound().wakes, 1);
    const std::vector<float> heard = platform.sound().pull(400);
    const SoundBuffer& click = *sounds.mixer().voice(0).buffer;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        // The click's own volume times the main volume, still 0.5 from the unreadable setting: a
        // sample of 1.0 is heard as 0.45.
        ASSERT_NEAR(heard[i], click.samples[i] * 0.9f * 0.5f, 1e-6) << i;
    }
}

TEST_F(KeySoundsTest, WithoutAnAudioDeviceItLogsOnceAndTheNextClickTriesAgain) {
    provide("tactil");
    platform.sound().failure = QStringLiteral("no hay ningún dispositivo de salida");
    turnOn(QStringLiteral("tactil"));
    KeySounds sounds(folder.path());
    sounds.refresh();
    key(kG, true);
    key(kG, false);
    // The refresh, the press and the release all found no device, yet there is a single line.
    EXPECT_EQ(test::logLines().filter(QStringLiteral("teclas:")),
              QStringList{QStringLiteral(
                  "teclas: no arrancó el audio (no hay ningún dispositivo de salida)")});
    // Clicks take their voices even while nothing can be heard.
    EXPECT_EQ(sounds.nextVoice(), 2);

    platform.sound().failure.reset();
    // G was released above, so this is a new press and not a repeat; it is the click that gets the
    // audio going.
    key(kG, true);
    EXPECT_TRUE(platform.sound().isRunning());
    EXPECT_EQ(platform.sound().starts, 1);
}

// The alert sounds share the one stream with the clicks: laid over them
// while the clicks keep it, and opening it while they are off without
// keeping them from it when they come back.
TEST_F(KeySoundsTest, AlertSoundsPlayOverTheClicksAndLeaveThemTheStream) {
    provide("tactil", 1);
    turnOn(QStringLiteral("tactil"));
    KeySounds sounds(folder.path());
    sounds.refresh();
    // Off again after the kit was loaded, so the alert sound below finds the stream closed and has
    // to open it.
    platform.defaults().set(Keys::keySounds, false);
    sounds.refresh();
    ASSERT_FALSE(platform.sound().isRunning());

    SystemSound::play(SystemSound::pop);
    EXPECT_EQ(platform.sound().played, QStringList{QStringLiteral("Pop")});
    const std::vector<float> pop = SystemSound::samples(SystemSound::pop, AudioFormat{44100, 1});
    // The alert comes through unchanged, not scaled by the key volume.
    EXPECT_EQ(platform.sound().pull(int(pop.size())), pop);
    EXPECT_EQ(platform.sound().pull(8), std::vector<float>(8, 0.0f)) << "played once";

    platform.defaults().set(Keys::keySounds, true);
    sounds.refresh();
    sounds.play(1.0f, 1.0f);
    SystemSound::play(SystemSound::basso);
    const std::vector<float> basso =
        SystemSound::samples(SystemSound::basso, AudioFormat{44100, 1});
    const std::vector<float> heard = platform.sound().pull(400);
    const SoundBuffer& click = *sounds.mixer().voice(0).buffer;
    const float volume = sounds.mixer().mainVolume();
    for (std::size_t i = 0; i < heard.size(); ++i) {
        // The click is scaled by the main volume and the alert is added at full level. The
        // tolerance is wider than in the test of a click alone because two sounds are summed.
        ASSERT_NEAR(heard[i], click.samples[i] * volume + basso[i], 1e-5) << i;
    }
}

}  // namespace
