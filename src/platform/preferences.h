#pragma once

#include <QString>
#include <QVariant>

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
};

class NoSystemPreferences final : public SystemPreferences {
  public:
    QVariant value(const QString&, const QString&) const override { return {}; }
    void synchronize(const QString&) override {}
};

}  // namespace ordivo
