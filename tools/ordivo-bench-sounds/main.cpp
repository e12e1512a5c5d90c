// ordivo-bench-sounds: what the key sounds cost. See README.md.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <vector>

#include "../bench_figures.h"
#include "app/defaults_keys.h"
#include "menu/key_mixer.h"
#include "menu/key_sounds.h"
#include "menu/wav_file.h"
#include "platform/platform.h"

using namespace ordivo;
using bench::figures;
using bench::threadMilliseconds;

namespace {

// CPU milliseconds per second of audio with all eight voices sounding the
// whole time, rendered in chunks of `chunk` frames.
double mixerCost(const std::shared_ptr<const SoundBuffer>& click, int seconds, int chunk) {
    KeyMixer mixer(KeySounds::kVoices);
    mixer.setFormat(click->format);
    mixer.setMainVolume(0.5f);
    std::vector<float> out(std::size_t(chunk) * std::size_t(click->format.channels));
    const int total = seconds * click->format.sampleRate;
    const double start = threadMilliseconds();
    for (int done = 0; done < total; done += chunk) {
        for (int v = 0; v < mixer.voiceCount(); ++v) {
            // A voice that ran out starts again, at its own rate.
            if (!mixer.voice(v).playing) mixer.play(v, click, 0.8f + 0.05f * float(v), 0.8f);
        }
        mixer.render(out.data(), chunk);
    }
    return (threadMilliseconds() - start) / seconds;
}

// Milliseconds from handing a key event to the key sounds until the first
// samples of its click are written to the output stream, one key every
// `gap` ms so that the stream has drained as between keys of a typist.
std::vector<double> keyToOutput(KeySounds& sounds, int keys, int gap) {
    std::vector<double> times;
    InputEvent event;
    event.type = EventType::KeyDown;
    event.keyCode = 5;
    for (int i = 0; i < keys; ++i) {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < gap) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QElapsedTimer timer;
        timer.start();
        sounds.hit(event);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return times;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    // Settings and the log of a home of its own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) qunsetenv(v);

    const std::optional<SoundBuffer> click = readWav(QStringLiteral(":/KeySounds/tactil-1.wav"));
    if (!click) {
        out << "ordivo-bench-sounds: the built-in clicks are missing\n";
        return 1;
    }
    const auto shared = std::make_shared<const SoundBuffer>(*click);
    for (int chunk : {64, 256, 1024}) {
        out << QStringLiteral(
                   "mixer, 8 voices, chunks of %1 frames: %2 ms CPU per second of audio\n")
                   .arg(chunk, 4)
                   .arg(mixerCost(shared, 20, chunk), 0, 'f', 3);
    }

    RealPlatform platform;
    PlatformScope scope(platform);
    platform.defaults().set(Keys::keySounds, true);
    KeySounds sounds;
    sounds.refresh();
    if (!platform.audio().isRunning()) {
        out << "no audio output here: key-to-output latency not measured\n";
        return 0;
    }
    const bench::Figures f = figures(keyToOutput(sounds, 100, 150));
    out << QStringLiteral("key to first sample written: median %1 ms  mean %2 ms  worst %3 ms\n")
               .arg(f.median, 0, 'f', 3)
               .arg(f.mean, 0, 'f', 3)
               .arg(f.worst, 0, 'f', 3);
    sounds.stop();
    return 0;
}
