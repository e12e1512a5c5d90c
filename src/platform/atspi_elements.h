#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/accessibility.h"

namespace ordivo {

// The elements inside other applications' windows, read from the
// accessibility bus of Linux desktops (AT-SPI over D-Bus): the deepest
// element at a point and its role, name, description, value, selected text,
// help, link, parent, window and frame. Points and frames are in the bus's
// screen coordinates (the X root window's). Safe from any thread; every
// call blocks for at most a short time-out per request.
class AtspiElements {
  public:
    // Elements of one process, by a number of their own (never 0).
    using Id = std::uint64_t;

    AtspiElements();
    ~AtspiElements();
    AtspiElements(const AtspiElements&) = delete;
    AtspiElements& operator=(const AtspiElements&) = delete;

    // The deepest element of process `pid` at `point`; none, with `why`
    // set to a sentence for the log, when the bus is absent, the process is
    // not on it or it shows nothing there.
    std::optional<Id> elementAt(std::int32_t pid, QPoint point, QString* why);

    // What an element's parent is: another element, the application (its
    // root), or nothing.
    struct Parent {
        std::optional<Id> element;
        bool application = false;
    };
    // The attribute of the accessibility service's vocabulary ("AXRole",
    // "AXRoleDescription", "AXTitle", "AXDescription", "AXValue",
    // "AXSelectedText", "AXHelp", "AXURL"); elements and frames through
    // `parent`, `window` and `frame`.
    AXResult<AXValue> attribute(Id id, const QString& name);
    std::optional<Parent> parent(Id id);
    // The nearest enclosing element with a window's role, itself included.
    std::optional<Id> window(Id id);
    std::optional<QRect> frame(Id id);
    // The process the element belongs to.
    std::optional<std::int32_t> pid(Id id);

  private:
    struct Ref {
        QString service;
        QString path;
        std::int32_t pid = 0;
    };
    bool connect(QString* why);
    Id idOf(const Ref& ref);
    std::optional<Ref> refOf(Id id);
    std::optional<QString> serviceOf(std::int32_t pid);
    QString roleName(const Ref& ref);
    QStringList interfaces(const Ref& ref);
    std::optional<QVariant> property(const Ref& ref, const QString& iface, const QString& name);
    std::optional<QVariantList> call(const Ref& ref, const QString& iface, const QString& method,
                                     const QVariantList& args = {});
    std::optional<Ref> reference(const Ref& from, const QVariant& value);
    std::optional<QString> text(const Ref& ref);
    std::optional<QString> selectedText(const Ref& ref);
    std::optional<QUrl> link(const Ref& ref);

    std::mutex mutex_;
    std::optional<QDBusConnection> bus_;
    QString unavailable_;
    bool tried_ = false;
    std::vector<Ref> refs_;
    QHash<QPair<QString, QString>, Id> ids_;
};

}  // namespace ordivo
