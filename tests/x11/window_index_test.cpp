// The window index on a real window manager, built on the platform's
// background executor as its callers build it: windows of the desktop shown
// come with their elements, a window on another desktop with its label only,
// and a dialog not at all.
#include "engine/window_index.h"
#include "app/screens.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

using WindowIndex::Item;

class WindowIndexOnX11Test : public X11Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startPlatform()); }

    // The listing, run off the main thread; none when it never came back.
    std::optional<QList<Item>> listInBackground() {
        QList<WindowIndex::Monitor> screens;
        for (const Screen& s : Screens::current()) screens.append({s.key, s.name, s.space});
        auto result = std::make_shared<std::optional<QList<Item>>>();
        Platform& p = Platform::current();
        p.executor().run<QList<Item>>(
            p.loop(), [screens] { return WindowIndex::all(screens); },
            [result](QList<Item> items) { *result = std::move(items); });
        if (!waitUntil([result] { return result->has_value(); })) return std::nullopt;
        return *result;
    }

    static std::unique_ptr<TestClient> client(const char* title, const char* type = "normal") {
        return TestClient::start({QStringLiteral("--title"), QString::fromUtf8(title),
                                  QStringLiteral("--type"), QString::fromUtf8(type),
                                  QStringLiteral("--size"), QStringLiteral("300x200")});
    }
};

TEST_F(WindowIndexOnX11Test, ListsShownAndHiddenDesktopsFromABackgroundThread) {
    const auto here = client("aquí");
    const auto there = client("allí");
    const auto dialog = client("diálogo", "dialog");
    ASSERT_TRUE(here && there && dialog);
    ASSERT_TRUE(windowElement(here->pid(), here->window()).isValid());
    ASSERT_TRUE(windowElement(dialog->pid(), dialog->window()).isValid());
    x.moveToDesktop(there->window(), 1);
    ASSERT_TRUE(waitUntil([&] {
        return x.cardinals(there->window(), "_NET_WM_DESKTOP") == QList<std::uint32_t>{1};
    }));

    const std::optional<QList<Item>> items = listInBackground();
    ASSERT_TRUE(items.has_value());
    auto find = [&items](std::uint32_t window) -> const Item* {
        for (const Item& item : *items) {
            if (item.id == window) return &item;
        }
        return nullptr;
    };
    const Item* shown = find(here->window());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title, QStringLiteral("aquí"));
    EXPECT_EQ(shown->pid, here->pid());
    EXPECT_TRUE(shown->element.has_value());
    EXPECT_TRUE(shown->place.endsWith(QStringLiteral("escritorio 1")))
        << shown->place.toStdString();

    const Item* hidden = find(there->window());
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->title, QStringLiteral("allí"));
    EXPECT_FALSE(hidden->element.has_value());
    EXPECT_TRUE(hidden->place.endsWith(QStringLiteral("escritorio 2")))
        << hidden->place.toStdString();

    EXPECT_EQ(find(dialog->window()), nullptr);
}

}  // namespace
}  // namespace ordivo::x11test
