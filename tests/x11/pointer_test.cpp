// The Super+Alt-click pointer on a real X server with openbox and the
// accessibility bus: a GTK button is described by its role and label, the
// taken click never reaches it, and a plain click still does.
#include <xcb/xtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QProcess>

#include "agents/pointer_controller.h"
#include "platform/x11/x11_keymap.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

const QString kBusLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

class PointerX11Test : public X11Test {
  protected:
    QProcess bus;
    QProcess client;
    QByteArray printed;
    QRect button;  // root coordinates

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startPlatform());
        ASSERT_TRUE(QFileInfo(kBusLauncher).isExecutable())
            << "the accessibility bus is missing (scripts/setup.sh --tests installs at-spi2-core)";
        // The accessibility bus of this run's private session bus.
        bus.start(kBusLauncher, {QStringLiteral("--launch-immediately")});
        ASSERT_TRUE(bus.waitForStarted());
        ASSERT_TRUE(waitUntil([] {
            QDBusConnectionInterface* names = QDBusConnection::sessionBus().interface();
            return names && names->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value();
        }));
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Debian's own Python, where python3-gi is installed.
        client.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORDIVO_ATSPI_BUTTON)});
        ASSERT_TRUE(client.waitForStarted());
        ASSERT_TRUE(waitUntil(
            [this] { return lines().filter(QStringLiteral("ready ")).size() == 1; }, 20000))
            << "the GTK client did not come up (python3-gi and gir1.2-gtk-3.0 are needed)";
        const QStringList ready =
            lines().filter(QStringLiteral("ready ")).first().split(QLatin1Char(' '));
        button = QRect(ready[1].toInt(), ready[2].toInt(), ready[3].toInt(), ready[4].toInt());
    }
    void TearDown() override {
        client.kill();
        client.waitForFinished();
        bus.terminate();
        if (!bus.waitForFinished(3000)) bus.kill();
        X11Test::TearDown();
    }

    QStringList lines() {
        printed += client.readAllStandardOutput();
        return QString::fromUtf8(printed).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void fake(std::uint8_t type, std::uint8_t detail, int px = 0, int py = 0) {
        xcb_test_fake_input(x.raw(), type, detail, XCB_CURRENT_TIME, x.root(), std::int16_t(px),
                            std::int16_t(py), 0);
        x.sync();
    }
};

TEST_F(PointerX11Test, TakesTheChordClickAndDescribesTheButtonUnderIt) {
    PointerController pointer;
    pointer.start();
    ASSERT_TRUE(pointer.hasTap());
    const QPoint centre = button.center();
    const std::uint8_t super = *x11::positionalKeycode(55);
    const std::uint8_t alt = *x11::positionalKeycode(58);

    fake(XCB_MOTION_NOTIFY, 0, centre.x(), centre.y());
    fake(XCB_KEY_PRESS, super);
    fake(XCB_KEY_PRESS, alt);
    fake(XCB_BUTTON_PRESS, 1);
    // The tap answers before the release is sent, as a hand would.
    ASSERT_TRUE(waitUntil([&] { return !pointer.items().isEmpty(); }, 20000));
    fake(XCB_BUTTON_RELEASE, 1);
    fake(XCB_KEY_RELEASE, alt);
    fake(XCB_KEY_RELEASE, super);

    const Pointed p = pointer.items().first();
    EXPECT_EQ(p.windowTitle, QStringLiteral("Formulario"));
    ASSERT_FALSE(p.element.isEmpty());
    EXPECT_EQ(p.element[0].first, QStringLiteral("Role"));
    EXPECT_TRUE(p.element[0].second.contains(QStringLiteral("button")))
        << p.summary().toStdString();
    EXPECT_TRUE(p.element.contains(qMakePair(QStringLiteral("Title"), QStringLiteral("Guardar"))))
        << p.summary().toStdString();
    EXPECT_TRUE(p.image.has_value());

    // The same click without the modifiers presses the button.
    fake(XCB_BUTTON_PRESS, 1);
    fake(XCB_BUTTON_RELEASE, 1);
    ASSERT_TRUE(waitUntil([&] { return lines().contains(QStringLiteral("clicked")); }));
    EXPECT_EQ(lines().filter(QStringLiteral("pressed")).size(), 1)
        << "the taken click reached the button";
    EXPECT_EQ(pointer.items().size(), 1);
}

}  // namespace
}  // namespace ordivo::x11test
