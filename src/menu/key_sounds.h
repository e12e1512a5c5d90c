#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "menu/key_mixer.h"
#include "platform/input.h"

namespace ordivo {

// Mechanical-keyboard clicks: while "keySounds" is on, every key press and
// release anywhere plays a short click of the chosen kit, with a little
// random pitch and loudness. The clicks of a kit are decoded once; a key
// press only starts a ready buffer on one of eight voices of our own mixer,
// which feeds the platform's one audio output stream. Main thread only.
class KeySounds final : public QObject {
    Q_OBJECT
  public:
    enum class Kit { lineal, tactil, clicky };
    static QList<Kit> allKits() { return {Kit::lineal, Kit::tactil, Kit::clicky}; }
    // The stored setting value, and the name the settings' kit picker shows.
    static QString rawValue(Kit kit);
    static QString name(Kit kit);

    static constexpr int kVoices = 8;

    // The kits' sound files "<kit>-<n>.wav" are read from `folder`; the
    // ones built into the program by default.
    explicit KeySounds(QString folder = QStringLiteral(":/KeySounds"));
    ~KeySounds() override;

    // The application state's instance.
    static KeySounds& shared();

    // Applies "keySoundVolume", "keySounds" and "keySoundKit".
    void refresh();
    // Decodes the kit's files and rebuilds the voices; keeps the old kit
    // when none of its files can be read.
    void load(Kit kit);
    // One key event, one click (none for an automatic repeat).
    void hit(const InputEvent& event);
    void play(float rate, float volume);
    // Removes the key monitors and closes the output stream.
    void stop();

    std::optional<Kit> kit() const { return kit_; }
    int bufferCount() const { return int(buffers_.size()); }
    int monitorCount() const { return int(monitors_.size()); }
    // The voices as they were last set, for tests and the benchmark.
    const KeyMixer& mixer() const { return mixer_; }
    int nextVoice() const { return next_; }

  private:
    // Opens the output stream in the kit's format; the reason on failure.
    std::optional<QString> startOutput();
    void installMonitors();

    QString folder_;
    KeyMixer mixer_;
    std::vector<std::shared_ptr<const SoundBuffer>> buffers_;
    int next_ = 0;
    QList<std::uint64_t> monitors_;
    std::optional<Kit> kit_;
    std::mt19937 random_{std::random_device{}()};
    // The platform context the monitors were installed in.
    std::uint64_t generation_ = 0;
};

}  // namespace ordivo
