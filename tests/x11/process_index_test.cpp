// Which windows belong to which process, as the backend keeps it from the X
// events: windows coming and going, and a window that names another process
// in its _NET_WM_PID. Without the X resource extension (which names a
// client's process itself) the property is what tells processes apart.
#include <xcb/xcb.h>

#include <cstring>

#include "platform/applications.h"
#include "platform/x11/x11_backend.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

class ProcessIndexTest : public X11Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startPlatform()); }

    static std::unique_ptr<TestClient> client(const char* klass, QStringList more = {}) {
        return TestClient::start(
            QStringList{QStringLiteral("--class"), QString::fromLatin1(klass)} + more);
    }

    bool serverNamesProcesses() {
        const char* name = "X-Resource";
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
            x.raw(), xcb_query_extension(x.raw(), std::uint16_t(std::strlen(name)), name), nullptr);
        const bool present = reply && reply->present;
        std::free(reply);
        return present;
    }

    // "none", "accessory" or "regular": what the applications service says
    // of the process now.
    static std::string policyOf(std::int32_t pid) {
        const std::optional<RunningApplication> app = Platform::current().apps().byPid(pid);
        if (!app) return "none";
        return app->activationPolicy == ActivationPolicy::Regular ? "regular" : "accessory";
    }

    // Waits for each process to read as expected.
    static void expectPolicies(const char* what,
                               const std::vector<std::pair<std::int32_t, std::string>>& expected) {
        SCOPED_TRACE(what);
        waitUntil([&] {
            return std::all_of(expected.cbegin(), expected.cend(),
                               [](const auto& e) { return policyOf(e.first) == e.second; });
        });
        for (const auto& [pid, policy] : expected)
            EXPECT_EQ(policyOf(pid), policy) << "pid " << pid;
    }
};

TEST_F(ProcessIndexTest, WindowsComingAndGoingChangeTheirProcessAlone) {
    const auto main = client("OrdivoMain");
    const auto tool = client("OrdivoTool", {QStringLiteral("--type"), QStringLiteral("utility")});
    ASSERT_TRUE(main && tool);
    expectPolicies("two processes", {{main->pid(), "regular"}, {tool->pid(), "accessory"}});
    const auto second = client("OrdivoSecond");
    ASSERT_TRUE(second);
    expectPolicies(
        "a third",
        {{main->pid(), "regular"}, {tool->pid(), "accessory"}, {second->pid(), "regular"}});
    second->command(QStringLiteral("quit"));
    ASSERT_TRUE(second->waitFinished());
    expectPolicies("the third gone",
                   {{main->pid(), "regular"}, {tool->pid(), "accessory"}, {second->pid(), "none"}});
}

TEST_F(ProcessIndexTest, AWindowIdUsedAgainBelongsToItsNewProcess) {
    // The server hands a new client the ids of one just gone: a window may
    // be destroyed and made again under the same id between two reads of
    // the client list.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const std::unique_ptr<TestClient> app = client("OrdivoAgain");
        ASSERT_TRUE(app);
        EXPECT_TRUE(windowElement(app->pid(), app->window()).isValid());
        expectPolicies("listed", {{app->pid(), "regular"}});
    }
}

// Windows that come and go over a long session leave no entry behind, and
// each new one, under whatever id, is a new element.
TEST_F(ProcessIndexTest, WindowsThatGoLeaveNothingBehind) {
    const std::uint64_t before = x11::trackedWindowCount();
    AXElement previous;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const std::unique_ptr<TestClient> app = client("OrdivoPassing");
        ASSERT_TRUE(app);
        const AXElement window = windowElement(app->pid(), app->window());
        ASSERT_TRUE(window.isValid());
        EXPECT_NE(window, previous);
        previous = window;
        app->command(QStringLiteral("quit"));
        ASSERT_TRUE(app->waitFinished());
        expectPolicies("gone", {{app->pid(), "none"}});
    }
    EXPECT_EQ(x11::trackedWindowCount(), before);
}

TEST_F(ProcessIndexTest, AWindowFollowsThePidItAnnounces) {
    if (serverNamesProcesses()) GTEST_SKIP() << "the X resource extension names each process";
    const auto main = client("OrdivoMain");
    const auto tool = client("OrdivoTool", {QStringLiteral("--type"), QStringLiteral("utility")});
    ASSERT_TRUE(main && tool);
    const QString toolPid = QString::number(tool->pid());
    expectPolicies("apart", {{main->pid(), "regular"}, {tool->pid(), "accessory"}});

    // A second window of the tool's process, which then goes while the
    // process stays.
    const auto extra = client("OrdivoExtra", {QStringLiteral("--pid"), toolPid});
    ASSERT_TRUE(extra);
    expectPolicies("a window more", {{tool->pid(), "regular"}, {extra->pid(), "none"}});
    extra->command(QStringLiteral("quit"));
    ASSERT_TRUE(extra->waitFinished());
    expectPolicies("that window gone", {{main->pid(), "regular"}, {tool->pid(), "accessory"}});

    main->command(QStringLiteral("pid ") + toolPid);
    expectPolicies("moved to the tool's process",
                   {{main->pid(), "none"}, {tool->pid(), "regular"}});
    main->command(QStringLiteral("pid %1").arg(main->pid()));
    expectPolicies("moved back", {{main->pid(), "regular"}, {tool->pid(), "accessory"}});
}

}  // namespace
}  // namespace ordivo::x11test
