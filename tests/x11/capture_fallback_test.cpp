// Pictures on a server without the Composite and MIT-SHM extensions (run by
// tests.cmake with both left out): every read goes through the socket, an
// uncovered window still has its picture, a covered one has none, and a
// display part with a listed window showing in it has none either.
#include <memory>

#include "platform/x11/x11_capture.h"
#include "x11/capture_support.h"

namespace ordivo::x11test {
namespace {

TEST_F(Capture, WithoutCompositeOnlyWhatTheScreenShows) {
    std::shared_ptr<x11::Grabber> grabber = x11::Grabber::open();
    ASSERT_TRUE(grabber);
    ASSERT_FALSE(grabber->hasComposite()) << "the server runs without Composite";
    ASSERT_FALSE(grabber->hasSharedMemory()) << "the server runs without MIT-SHM";

    const Patterned p = patterned();
    ASSERT_TRUE(p.client);
    const std::uint32_t w = p.client->window();
    const QRect frame = p.frame, client = p.inside;
    EXPECT_TRUE(showsPattern(framedPicture(p), p.inPicture()));
    // The whole display, large enough for a shared read where there is one.
    const QImage display = displayPicture(QRect(0, 0, 1280, 800), {},
                                          [&](const QImage& i) { return showsPattern(i, client); });
    EXPECT_TRUE(showsPattern(display, client));

    std::unique_ptr<TestClient> covering = cover();
    ASSERT_TRUE(covering);
    ASSERT_TRUE(
        allOf(displayPicture(client, {}, [](const QImage& i) { return allOf(i, kBlue); }), kBlue));
    EXPECT_TRUE(
        windowPicture(w, frame.size(), [](const QImage& i) { return i.isNull(); }).isNull());
    EXPECT_TRUE(
        displayPicture(client, {covering->window()}, [](const QImage&) { return true; }).isNull());
}

}  // namespace
}  // namespace ordivo::x11test
