#include "platform/sim/sim_platform.h"

namespace ordivo::sim {

SimPlatform::SimPlatform(const QString& home) {
    QString root = home;
    if (root.isEmpty()) {
        tempHome_ = std::make_unique<QTemporaryDir>();
        root = tempHome_->path();
    }
    auto loop = std::make_unique<VirtualMainLoop>();
    clock_ = loop.get();
    loop_ = std::move(loop);
    executor_ = std::make_unique<InlineExecutor>();
    paths_ = std::make_unique<Paths>(Paths::underHome(root));
    tools_ = std::make_unique<Tools>(Tools::forThisSystem());
    makeDefaults();
    scope_ = std::make_unique<PlatformScope>(*this);
}

SimPlatform::~SimPlatform() {
    // Uninstall before the services go away.
    scope_.reset();
}

}  // namespace ordivo::sim
