// The real output stream against a PulseAudio server of the test's own with
// a null sink: what the stream is fed reaches the sink's monitor.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>

#include "platform/qt_audio_output.h"

using namespace ordivo;

namespace {

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A private PulseAudio server with one null sink "ordivo" as its default
// device, listening on a socket in a folder of its own.
class PulseServer {
  public:
    bool start() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty() || !dir_.isValid()) return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path());
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start(program,
                      {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                       QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                       QStringLiteral("--log-level=error"),
                       QStringLiteral("--load=module-null-sink sink_name=ordivo"),
                       QStringLiteral("--load=module-native-protocol-unix socket=") + socket() +
                           QStringLiteral(" auth-anonymous=1")});
        return server_.waitForStarted() &&
               waitUntil([this] { return QFileInfo::exists(socket()); });
    }
    ~PulseServer() {
        server_.terminate();
        server_.waitForFinished();
    }
    QString socket() const { return dir_.filePath(QStringLiteral("native")); }
    QString address() const { return QStringLiteral("unix:") + socket(); }

  private:
    QTemporaryDir dir_;
    QProcess server_;
};

TEST(RealAudioOutputTest, FedSamplesReachThePulseAudioNullSink) {
    PulseServer pulse;
    if (!pulse.start()) GTEST_SKIP() << "no PulseAudio server could be started here";
    // Before Qt Multimedia's first use: its connection to the server is made once.
    qputenv("PULSE_SERVER", pulse.address().toUtf8());

    QProcess recorder;
    recorder.start(
        QStringLiteral("parec"),
        {QStringLiteral("--device=ordivo.monitor"), QStringLiteral("--format=s16le"),
         QStringLiteral("--channels=1"), QStringLiteral("--rate=44100"), QStringLiteral("--raw")});
    ASSERT_TRUE(recorder.waitForStarted());
    QByteArray recorded;
    auto record = [&] { recorded += recorder.readAllStandardOutput(); };
    // The monitor streams silence from the start: recording has begun.
    ASSERT_TRUE(waitUntil([&] {
        record();
        return !recorded.isEmpty();
    }));
    recorded.clear();

    QtAudioOutput output;
    constexpr int kTotal = 44100 / 2;
    int rendered = 0;
    int calls = 0;
    auto render = [&](float* out, int frames) {
        ++calls;
        if (rendered >= kTotal) return false;
        std::fill(out, out + frames, 0.5f);
        rendered += frames;
        return true;
    };
    const std::optional<QString> error = output.start({44100, 1}, render);
    ASSERT_FALSE(error.has_value()) << error->toStdString();
    EXPECT_TRUE(output.isRunning());
    output.wake();
    // The first samples are written within the wake, not at the next tick.
    EXPECT_EQ(calls, 1);
    EXPECT_GT(rendered, 0);
    // The timer tops the stream up until the source falls silent.
    ASSERT_TRUE(waitUntil([&] { return rendered >= kTotal; }));
    ASSERT_TRUE(waitUntil([&] {
        record();
        for (qsizetype i = 0; i + 1 < recorded.size(); i += 2) {
            std::int16_t v;
            std::memcpy(&v, recorded.constData() + i, 2);
            if (v > 12000) return true;
        }
        return false;
    }));
    output.stop();
    EXPECT_FALSE(output.isRunning());
    recorder.terminate();
    recorder.waitForFinished();
    qunsetenv("PULSE_SERVER");
}

}  // namespace
