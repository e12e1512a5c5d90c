#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace ordivo::Spaces {

// A desktop's display key and uuid.
struct Place {
    QString display;
    QString space;
    friend bool operator==(const Place&, const Place&) = default;
};

// What the window server reported about desktops at one moment.
struct Snapshot {
    // Display key -> uuid of the desktop that display shows now. A display
    // showing a full-screen desktop has no entry.
    QMap<QString, QString> current;
    // Desktop id -> its display key and uuid.
    QMap<std::int64_t, Place> byID;
    // Desktop id -> its 1-based number among the ordinary desktops of its
    // display.
    QMap<std::int64_t, int> numbers;

    // The desktop number of a layout key ("<display>@<uuid>"); none when no
    // desktop has that key or it is not an ordinary one.
    std::optional<int> number(const QString& key) const;
    bool isEmpty() const { return current.isEmpty() && byID.isEmpty() && numbers.isEmpty(); }
};

// The desktops now; every map empty when the window server cannot be asked.
// Safe from any thread: the platform's desktop services answer any thread.
Snapshot snapshot();

// Reads the window server's display list (see Desktops in the platform
// layer). `mainKey` stands in for the display identifier "Main". Any shape
// is accepted: what does not fit is left out.
Snapshot parse(const QVariant& answer, const QString& mainKey);

// The id of the desktop a window (by number) is on; none when unknown.
std::optional<std::int64_t> spaceID(std::uint32_t window);

// "<display key>@<desktop uuid>" of the window's desktop; none when unknown.
std::optional<QString> layoutKey(std::uint32_t window, const Snapshot& snapshot);

}  // namespace ordivo::Spaces
