#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace ordivo {

// The layout of the one output stream: interleaved 32-bit float samples.
struct AudioFormat {
    int sampleRate = 44100;
    int channels = 1;
    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// One audio output stream that the program's own mixer feeds, opened once
// and kept, so that a sound costs a few samples written and never a new
// device or process.
//
// Besides its owner's render, the stream plays short sounds laid over it
// (`playOver`): the alert sounds of features that own no stream of their own.
//
// Linux mapping: a Qt Multimedia audio sink on the default output device
// (PulseAudio or PipeWire's Pulse server), written on the main loop: a
// `wake` writes what the stream has room for at once, and a short timer
// tops the stream up while the mixer says something sounds. Without an
// output device `start` fails with the reason.
class AudioOutput {
  public:
    // Fills `frames` frames of interleaved samples at `out`; false when
    // nothing sounds, after which the output stops asking until the next
    // `wake`.
    using Render = std::function<bool(float* out, int frames)>;

    virtual ~AudioOutput() = default;

    // Opens the stream in `format`, fed by `render`; a running stream in
    // the same format is kept. The device's reason when it cannot start.
    virtual std::optional<QString> start(const AudioFormat& format, Render render) = 0;
    // Closes the stream; what was written and not yet heard is dropped.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // Something new sounds: the output asks `render` for samples now.
    virtual void wake() = 0;
    // The format of the running stream; none while it is stopped.
    virtual std::optional<AudioFormat> runningFormat() const = 0;

    // Plays `samples`, interleaved in the running stream's format, once over
    // whatever the render gives; `name` says which sound it is. Nothing
    // while the stream is stopped; stopping drops what is still to play.
    virtual void playOver(const QString& name, std::vector<float> samples);

  protected:
    // What the stream plays next: the render's samples (silence when it has
    // none) with the laid-over sounds added; false when nothing sounds.
    bool renderMixed(const Render& render, float* out, int frames, int channels);
    void dropOverlays() { overlays_.clear(); }

  private:
    struct Overlay {
        std::vector<float> samples;
        std::size_t position = 0;
    };
    std::vector<Overlay> overlays_;
};

}  // namespace ordivo
