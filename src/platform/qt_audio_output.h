#pragma once

#include <QTimer>
#include <memory>

#include "platform/audio_output.h"

class QAudioSink;
class QIODevice;

namespace ordivo {

// The output stream on the default device through Qt Multimedia, written
// from the main loop (see AudioOutput). The stream holds little more than
// one timer tick of sound, so a new sound is heard after that much at most.
class QtAudioOutput final : public AudioOutput {
  public:
    QtAudioOutput();
    ~QtAudioOutput() override;

    std::optional<QString> start(const AudioFormat& format, Render render) override;
    void stop() override;
    bool isRunning() const override;
    void wake() override;
    std::optional<AudioFormat> runningFormat() const override;

  private:
    // Writes as much as the stream has room for; stops the timer when
    // nothing sounds.
    void feed();

    std::unique_ptr<QAudioSink> sink_;
    QIODevice* device_ = nullptr;
    AudioFormat format_;
    Render render_;
    QTimer timer_;
    std::vector<float> scratch_;
};

}  // namespace ordivo
