/*
 * Turns key events into short clicks. refresh applies the settings: it loads a kit when the choice
 * changed and installs the key monitors, or stops everything when the sounds are off. Each event
 * then goes through hit, which picks pitch and loudness, to play, which sets the next voice of the
 * mixer and wakes the audio output. The output pulls samples from that mixer through the callback
 * given in startOutput, so the mixer must be ready before the stream starts.
 */
#include "menu/key_sounds.h"

#include <QPointer>
#include <cmath>

#include "app/app_state.h"
#include "app/defaults_keys.h"
#include "app/log.h"
#include "menu/wav_file.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// Virtual key codes with a deeper click.
constexpr int kReturn = 36;
constexpr int kSpace = 49;
constexpr int kKeypadEnter = 76;
constexpr int kDelete = 51;
constexpr int kForwardDelete = 117;

KeySounds::Kit kitOf(const QString& value) {
    if (value == QLatin1String("lineal")) return KeySounds::Kit::lineal;
    if (value == QLatin1String("clicky")) return KeySounds::Kit::clicky;
    // Any other stored value, an unknown one included, falls back to this kit.
    return KeySounds::Kit::tactil;
}

// Uniform in [low, high], both ends included.
float uniform(std::mt19937& random, float low, float high) {
    // The standard distribution leaves out its upper bound, so the bound is moved to the next
    // float above. Doubling high points upwards only for a positive value, which the callers pass.
    return std::uniform_real_distribution<float>(low, std::nextafter(high, 2 * high))(random);
}

}  // namespace

QString KeySounds::rawValue(Kit kit) {
    switch (kit) {
        case Kit::lineal:
            return QStringLiteral("lineal");
        case Kit::clicky:
            return QStringLiteral("clicky");
        case Kit::tactil:
            break;
    }
    return QStringLiteral("tactil");
}

QString KeySounds::name(Kit kit) {
    switch (kit) {
        case Kit::lineal:
            return QStringLiteral("Lineal");
        case Kit::clicky:
            return QStringLiteral("Clicky");
        case Kit::tactil:
            break;
    }
    return QStringLiteral("Táctil");
}

KeySounds::KeySounds(QString folder) : folder_(std::move(folder)) {}

KeySounds::~KeySounds() {
    // Monitors belong to the platform context they were installed in. If that context is gone or
    // replaced, their tokens mean nothing to the current one, so nothing is removed.
    if (Platform::installed() && Platform::current().generation() == generation_) stop();
}

KeySounds& KeySounds::shared() {
    return AppState::shared().keySounds();
}

void KeySounds::refresh() {
    Defaults& defaults = Platform::current().defaults();
    // Set before the on/off check and without a reload, so a volume change also reaches clicks
    // that are still sounding.
    mixer_.setMainVolume(float(defaults.get(Keys::keySoundVolume)));
    if (!defaults.get(Keys::keySounds)) {
        stop();
        return;
    }
    const Kit wanted = kitOf(defaults.get(Keys::keySoundKit));
    // A failed load leaves kit_ as it was, so the next refresh tries the wanted kit again.
    if (!kit_ || *kit_ != wanted) load(wanted);
    // Installed once only: a second pair would play every key twice.
    if (monitors_.isEmpty()) installMonitors();
}

void KeySounds::installMonitors() {
    Input& input = Platform::current().input();
    generation_ = Platform::current().generation();
    const EventMask keys = eventMask({EventType::KeyDown, EventType::KeyUp});
    QPointer<KeySounds> self(this);
    monitors_.append(input.addGlobalMonitor(keys, [self](const InputEvent& event) {
        if (self) self->hit(event);
    }));
    monitors_.append(input.addLocalMonitor(keys, [self](const InputEvent& event) {
        if (self) self->hit(event);
        // The event is handed back unchanged; listening must not swallow the keystroke.
        return std::optional<InputEvent>(event);
    }));
}

void KeySounds::stop() {
    Platform& platform = Platform::current();
    for (std::uint64_t token : std::as_const(monitors_)) platform.input().removeMonitor(token);
    monitors_.clear();
    mixer_.silence();
    platform.audio().stop();
}

void KeySounds::load(Kit kit) {
    const QString raw = rawValue(kit);
    // Read into a local list first, so the current kit and its mixer stay untouched until at least
    // one file has been decoded. Missing numbers are skipped, and a kit may end up with fewer than
    // four clicks.
    std::vector<std::shared_ptr<const SoundBuffer>> read;
    for (int n = 1; n <= 4; ++n) {
        const QString path = QStringLiteral("%1/%2-%3.wav").arg(folder_, raw).arg(n);
        if (std::optional<SoundBuffer> sound = readWav(path)) {
            read.push_back(std::make_shared<const SoundBuffer>(std::move(*sound)));
        }
    }
    if (read.empty()) {
        Log::info(QStringLiteral("teclas: no encontré los sonidos de ") + raw);
        return;
    }
    // The output's callback renders from mixer_, so the stream is stopped before the mixer is
    // replaced.
    Platform::current().audio().stop();
    // A new mixer starts at volume 1, so the user's setting is carried over.
    const float volume = mixer_.mainVolume();
    mixer_ = KeyMixer(kVoices);
    mixer_.setMainVolume(volume);
    // The first sound decides the stream's format; the mixer resamples any other that differs.
    mixer_.setFormat(read.front()->format);
    buffers_ = std::move(read);
    // Recorded even if the output then fails to start, because the buffers are ready and play asks
    // for the stream again at each click.
    kit_ = kit;
    if (std::optional<QString> error = startOutput()) {
        Log::info(QStringLiteral("teclas: no arrancó el audio (%1)").arg(*error));
    }
}

std::optional<QString> KeySounds::startOutput() {
    QPointer<KeySounds> self(this);
    // The guarded pointer makes the callback report silence once this object is gone.
    return Platform::current().audio().start(mixer_.format(), [self](float* out, int frames) {
        return self && self->mixer_.render(out, frames);
    });
}

void KeySounds::hit(const InputEvent& event) {
    if (event.type == EventType::KeyDown && event.isRepeat) return;
    // Modifiers alone change flags; they are no keystroke to hear.
    if (isModifierKey(event.keyCode)) return;
    // The random spread keeps repeated keys from sounding identical. Return, for instance, ends up
    // between 0.94 * 0.82 = 0.77 and 1.06 * 0.82 = 0.87 of the recorded speed, always at full
    // volume on the press.
    float rate = uniform(random_, 0.94f, 1.06f);
    float volume = uniform(random_, 0.75f, 0.95f);
    switch (event.keyCode) {
        case kReturn:
        case kSpace:
        case kKeypadEnter:
            rate *= 0.82f;
            volume = 1.0f;
            break;
        case kDelete:
        case kForwardDelete:
            rate *= 0.92f;
            break;
        default:
            break;
    }
    if (event.type == EventType::KeyUp) {
        // A release is the same click, higher and much softer: an ordinary key's volume of 0.75 to
        // 0.95 drops to about 0.23 to 0.29.
        rate *= 1.18f;
        volume *= 0.3f;
    }
    play(rate, volume);
}

void KeySounds::play(float rate, float volume) {
    // Before a kit is loaded there are no voices or buffers; the range below would wrap around and
    // the modulo would divide by zero.
    if (mixer_.voiceCount() == 0 || buffers_.empty()) return;
    const auto pick = std::uniform_int_distribution<std::size_t>(0, buffers_.size() - 1)(random_);
    AudioOutput& output = Platform::current().audio();
    // The stream may have been opened for an alert sound while the clicks
    // were off: asking again hands it our render (a running stream in our
    // format is kept). When it cannot start the voice is still set; nobody
    // hears it.
    startOutput();
    const int voice = next_;
    // Voices are used in turn, so with eight of them the ninth click in quick succession cuts off
    // the oldest.
    next_ = (next_ + 1) % mixer_.voiceCount();
    mixer_.play(voice, buffers_[pick], rate, volume);
    // Woken only after the voice is set, so the next block rendered already contains the click.
    output.wake();
}

}  // namespace ordivo
