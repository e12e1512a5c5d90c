#pragma once

#include <QString>

namespace ordivo {

enum class LoginItemStatus { NotRegistered, Enabled, RequiresApproval, NotFound };

// Starting the application when the user logs in.
//
// Linux mapping: an XDG autostart entry, "ordivo.desktop" in the autostart
// folder of the configuration home (AutostartLoginItem).
class LoginItem {
  public:
    virtual ~LoginItem() = default;
    virtual LoginItemStatus status() const = 0;
    // False with the reason in `error` when it fails.
    virtual bool registerItem(QString* error) = 0;
    virtual bool unregisterItem(QString* error) = 0;
};

}  // namespace ordivo
