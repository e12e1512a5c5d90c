#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/audio_output.h"

namespace ordivo::sim {

// The simulated desktop's output stream: it records what the program asks
// of it, and the test pulls the samples that would be played.
class SimAudioOutput final : public AudioOutput {
  public:
    // Set to make every start fail with this reason, as without a device.
    std::optional<QString> failure;
    // The format of the last successful start.
    std::optional<AudioFormat> format;
    int starts = 0;
    int wakes = 0;
    // The names of the sounds laid over the stream, in order.
    QStringList played;

    std::optional<QString> start(const AudioFormat& f, Render render) override {
        render_ = std::move(render);
        if (failure) return failure;
        if (running_ && format == f) return std::nullopt;
        running_ = true;
        format = f;
        ++starts;
        return std::nullopt;
    }
    void stop() override {
        running_ = false;
        dropOverlays();
    }
    bool isRunning() const override { return running_; }
    void wake() override { ++wakes; }
    std::optional<AudioFormat> runningFormat() const override {
        return running_ ? format : std::nullopt;
    }
    void playOver(const QString& name, std::vector<float> samples) override {
        played.append(name);
        AudioOutput::playOver(name, std::move(samples));
    }

    // What the device would play next, `frames` frames of interleaved
    // samples; silence while the stream is stopped or nothing sounds.
    std::vector<float> pull(int frames) {
        const int channels = format ? format->channels : 1;
        std::vector<float> out(std::size_t(frames) * std::size_t(channels), 0.0f);
        if (running_) renderMixed(render_, out.data(), frames, channels);
        return out;
    }

  private:
    bool running_ = false;
    Render render_;
};

}  // namespace ordivo::sim
