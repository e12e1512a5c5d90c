#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace ordivo {

// Other applications' preferences, read only, by domain and key
// ("com.apple.dock" / "orientation"). Values are plain QVariants: strings,
// numbers, Booleans, QVariantList and QVariantMap.
//
// Linux mapping: most keys have no counterpart and read as missing, so
// callers take their defaults; the few that a desktop's settings mean the
// same as are mapped key by key (DesktopPreferences).
class SystemPreferences {
  public:
    virtual ~SystemPreferences() = default;
    // An invalid QVariant when the domain or the key is missing.
    virtual QVariant value(const QString& domain, const QString& key) const = 0;
    // Drops what was cached of a domain, so the next read sees other
    // processes' writes.
    virtual void synchronize(const QString& domain) = 0;

    // Called on the main loop when values may have changed.
    void addObserver(std::function<void()> observer) { observers_.push_back(std::move(observer)); }
    // Tells the observers. Implementations that learn of changes call it;
    // so do tests that edit the simulated desktop's preferences.
    void notifyObservers() {
        const std::vector<std::function<void()>> observers = observers_;
        for (const auto& observer : observers) observer();
    }

  private:
    std::vector<std::function<void()>> observers_;
};

class NoSystemPreferences final : public SystemPreferences {
  public:
    QVariant value(const QString&, const QString&) const override { return {}; }
    void synchronize(const QString&) override {}
};

}  // namespace ordivo
