#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

#include "platform/qt_main_loop.h"

namespace ordivo {

namespace {
Platform* g_current = nullptr;
}

Platform& Platform::current() {
    if (!g_current) {
        std::fputs("ordivo: no platform context is installed\n", stderr);
        std::abort();
    }
    return *g_current;
}

bool Platform::installed() {
    return g_current != nullptr;
}

void Platform::makeDefaults() {
    defaults_ = std::make_unique<Defaults>(
        paths_->configFolder() + QStringLiteral("/defaults.json"), *loop_);
}

PlatformScope::PlatformScope(Platform& platform) : previous_(g_current) {
    g_current = &platform;
}

PlatformScope::~PlatformScope() {
    g_current = previous_;
}

RealPlatform::RealPlatform() {
    loop_ = std::make_unique<QtMainLoop>();
    executor_ = std::make_unique<ThreadPoolExecutor>();
    paths_ = std::make_unique<Paths>(Paths::fromEnvironment());
    tools_ = std::make_unique<Tools>(Tools::forThisSystem());
    makeDefaults();
}

}  // namespace ordivo
