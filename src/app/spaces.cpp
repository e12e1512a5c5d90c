/*
 * Turns the window server's loosely typed answers about desktops into maps and layout keys.
 * `snapshot` asks once and hands the answer to `parse`, which runs `readDisplay` on the displays
 * in it; `layoutKey` asks for a window's desktop id and looks it up in a snapshot the caller
 * passes in. The keys have the form that `Screen::layoutKey` builds, display first, so the two can
 * be compared. Nothing is kept between calls.
 */
#include "app/spaces.h"

#include <QVariantList>
#include <QVariantMap>

#include "platform/platform.h"

namespace ordivo::Spaces {

namespace {

// The selector the desktops-of-windows function takes for every kind of
// desktop a window can be on.
constexpr int allSpacesMask = 7;

// Lets only integer variants through. `toLongLong` alone would also turn a string such as "12" or
// a double into a number.
std::optional<std::int64_t> asInteger(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return v.toLongLong();
        default:
            return std::nullopt;
    }
}

bool isMap(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantMap;
}

bool isList(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantList;
}

// "default" stands for a uuid that is missing or empty.
QString uuidOf(const QVariantMap& desktop) {
    const QVariant uuid = desktop.value(QStringLiteral("uuid"));
    if (uuid.typeId() == QMetaType::QString && !uuid.toString().isEmpty()) return uuid.toString();
    return QStringLiteral("default");
}

// A desktop whose type is missing or not an integer counts as ordinary; only a non-zero integer
// rules it out.
bool isOrdinary(const QVariantMap& desktop) {
    const std::optional<std::int64_t> type = asInteger(desktop.value(QStringLiteral("type")));
    return !type || *type == 0;
}

void readDisplay(const QVariantMap& entry, const QString& mainKey, Snapshot& out) {
    const QVariant identifier = entry.value(QStringLiteral("Display Identifier"));
    QString display = identifier.typeId() == QMetaType::QString ? identifier.toString() : QString();
    if (display == QLatin1String("Main")) display = mainKey;

    const QVariant spaces = entry.value(QStringLiteral("Spaces"));
    // With desktops of types 0, 4, 0 the numbers are 1, none, 2: the middle one still goes into
    // `byID` but does not advance the count.
    int counter = 0;
    for (const QVariant& item : isList(spaces) ? spaces.toList() : QVariantList()) {
        if (!isMap(item)) continue;
        const QVariantMap desktop = item.toMap();
        const bool ordinary = isOrdinary(desktop);
        // Counted before the id is read: a desktop without an id still takes
        // its number.
        if (ordinary) ++counter;
        std::optional<std::int64_t> id = asInteger(desktop.value(QStringLiteral("ManagedSpaceID")));
        if (!id) id = asInteger(desktop.value(QStringLiteral("id64")));
        if (!id) continue;
        out.byID.insert(*id, Place{display, uuidOf(desktop)});
        if (ordinary) out.numbers.insert(*id, counter);
    }

    const QVariant current = entry.value(QStringLiteral("Current Space"));
    if (isMap(current) && isOrdinary(current.toMap())) {
        out.current.insert(display, uuidOf(current.toMap()));
    }
}

}  // namespace

std::optional<int> Snapshot::number(const QString& key) const {
    // Goes through the ids in ascending order. Several desktops can share a key, since those
    // without a uuid are all called "default"; a match without a number is passed over for a later
    // one that has it.
    for (auto it = byID.cbegin(); it != byID.cend(); ++it) {
        if (it->display + QLatin1Char('@') + it->space != key) continue;
        const auto n = numbers.constFind(it.key());
        if (n != numbers.cend()) return *n;
    }
    return std::nullopt;
}

Snapshot parse(const QVariant& answer, const QString& mainKey) {
    Snapshot out;
    if (!isList(answer)) return out;
    const QVariantList displays = answer.toList();
    // One entry that is not a map voids the whole answer. Checking before anything is read avoids
    // a half-filled snapshot; inside a display's entry, by contrast, only the piece that does not
    // fit is skipped.
    for (const QVariant& d : displays) {
        if (!isMap(d)) return Snapshot();
    }
    for (const QVariant& d : displays) readDisplay(d.toMap(), mainKey, out);
    return out;
}

Snapshot snapshot() {
    const Desktops& desktops = Platform::current().desktops();
    if (!desktops.has(Desktops::Function::MainConnection) ||
        !desktops.has(Desktops::Function::ManagedDisplaySpaces)) {
        return Snapshot();
    }
    const QVariant answer = desktops.copyManagedDisplaySpaces(desktops.mainConnectionID());
    // Without a uuid for the main display, the identifier "Main" stays as it is.
    return parse(answer, desktops.mainDisplayUUID().value_or(QStringLiteral("Main")));
}

std::optional<std::int64_t> spaceID(std::uint32_t window) {
    const Desktops& desktops = Platform::current().desktops();
    if (!desktops.has(Desktops::Function::MainConnection) ||
        !desktops.has(Desktops::Function::SpacesForWindows)) {
        return std::nullopt;
    }
    const QVariant answer =
        desktops.copySpacesForWindows(desktops.mainConnectionID(), allSpacesMask, {window});
    if (!isList(answer)) return std::nullopt;
    const QVariantList ids = answer.toList();
    if (ids.isEmpty()) return std::nullopt;
    // A single id that is not an integer makes the whole list count as unknown. Otherwise a window
    // on several desktops gets the first one listed.
    for (const QVariant& id : ids) {
        if (!asInteger(id)) return std::nullopt;
    }
    return asInteger(ids.first());
}

std::optional<QString> layoutKey(std::uint32_t window, const Snapshot& snapshot) {
    const std::optional<std::int64_t> id = spaceID(window);
    if (!id) return std::nullopt;
    // The id can be absent when the snapshot was taken before the window's desktop existed.
    const auto it = snapshot.byID.constFind(*id);
    if (it == snapshot.byID.cend()) return std::nullopt;
    return it->display + QLatin1Char('@') + it->space;
}

}  // namespace ordivo::Spaces
