/*
 * Keeps a QAudioSink supplied from the main loop. `start` opens the sink and stores the render
 * callback, `wake` writes the first samples and starts the timer, and each tick fills the room the
 * sink has. When the mixer returns false the timer stops but the sink stays open, so a later
 * `wake` resumes without opening the device again.
 */
#include "platform/qt_audio_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace ordivo {

namespace {

// Between top-ups of a sounding stream; the stream keeps about three of
// them queued, enough to ride out a busy turn of the loop.
constexpr int kTickMs = 5;
constexpr int kBufferMs = 3 * kTickMs;

QString sinkError(QAudio::Error error) {
    switch (error) {
        case QAudio::OpenError:
            return QStringLiteral("no se pudo abrir el dispositivo");
        case QAudio::IOError:
            return QStringLiteral("error de escritura en el dispositivo");
        case QAudio::UnderrunError:
            return QStringLiteral("el dispositivo se quedó sin datos");
        case QAudio::FatalError:
            return QStringLiteral("error grave del dispositivo");
        case QAudio::NoError:
            break;
    }
    return QStringLiteral("el dispositivo no arrancó");
}

}  // namespace

QtAudioOutput::QtAudioOutput() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kTickMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { feed(); });
}

QtAudioOutput::~QtAudioOutput() {
    stop();
}

std::optional<QString> QtAudioOutput::start(const AudioFormat& format, Render render) {
    // Stored before the format check, so a running stream of the same format changes its callback
    // without being reopened.
    render_ = std::move(render);
    if (isRunning() && format == format_) return std::nullopt;
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return QStringLiteral("no hay ningún dispositivo de salida");
    QAudioFormat f;
    f.setSampleRate(format.sampleRate);
    f.setChannelCount(format.channels);
    f.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(f)) {
        return QStringLiteral("%1 no admite %2 Hz con %3 canales")
            .arg(device.description())
            .arg(format.sampleRate)
            .arg(format.channels);
    }
    auto sink = std::make_unique<QAudioSink>(device, f);
    // bytesForDuration takes microseconds: 15 ms is 15,000, which for 48,000 Hz stereo floats
    // makes 720 frames or 5,760 bytes.
    sink->setBufferSize(f.bytesForDuration(qint64(kBufferMs) * 1000));
    QIODevice* io = sink->start();
    if (!io || sink->error() != QAudio::NoError) return sinkError(sink->error());
    // The members are set only once the sink has started; after a failure `isRunning` stays false.
    sink_ = std::move(sink);
    device_ = io;
    format_ = format;
    return std::nullopt;
}

void QtAudioOutput::stop() {
    dropOverlays();
    timer_.stop();
    if (sink_) sink_->stop();
    sink_.reset();
    // The sink owns this device, so the pointer must not outlive it.
    device_ = nullptr;
}

bool QtAudioOutput::isRunning() const {
    return sink_ && sink_->state() != QAudio::StoppedState;
}

std::optional<AudioFormat> QtAudioOutput::runningFormat() const {
    if (!isRunning()) return std::nullopt;
    return format_;
}

void QtAudioOutput::wake() {
    if (!isRunning()) return;
    feed();
    // Starts even if the feed above found nothing to play; a tick that still finds nothing stops
    // it again.
    if (device_ && !timer_.isActive()) timer_.start();
}

void QtAudioOutput::feed() {
    if (!isRunning() || !device_) {
        timer_.stop();
        return;
    }
    const int frameBytes = int(sizeof(float)) * format_.channels;
    // Whole frames only. A full sink gives 0 and skips this turn with the timer left running.
    const int frames = int(sink_->bytesFree() / frameBytes);
    if (frames <= 0) return;
    scratch_.resize(std::size_t(frames) * std::size_t(format_.channels));
    if (!renderMixed(render_, scratch_.data(), frames, format_.channels)) {
        timer_.stop();
        return;
    }
    device_->write(reinterpret_cast<const char*>(scratch_.data()), qint64(frames) * frameBytes);
}

}  // namespace ordivo
