/*
 * Answers questions about the elements inside other applications' windows through blocking D-Bus
 * calls on the accessibility bus. A hit test starts in elementAt(): it finds the application's bus
 * service by process id, picks one of its windows, descends to the innermost element and gets a
 * number for it from idOf(). The other queries take such a number and turn it back into a bus
 * reference with refOf(). The connection is opened on first use by connect(), and call() answers
 * nothing without it. The number table and the outcome of connecting are shared state under one
 * mutex. Failed requests come back as empty values or error codes.
 */
#include "platform/atspi_elements.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QStringList>
#include <QUrl>
#include <atomic>

namespace ordivo {

namespace {

const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
// The root object of the registry and of each application has this path; parent() also recognises
// an application by it.
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// The path that stands for "no object"; reference() turns it into none.
const QString kNullPath = QStringLiteral("/org/a11y/atspi/null");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kText = QStringLiteral("org.a11y.atspi.Text");
const QString kValue = QStringLiteral("org.a11y.atspi.Value");
const QString kHyperlink = QStringLiteral("org.a11y.atspi.Hyperlink");
const QString kDocument = QStringLiteral("org.a11y.atspi.Document");

// Milliseconds one request may take: the answer comes from the other
// application's main loop.
constexpr int kTimeout = 800;
// Bounds both the descent in elementAt() and the climb in window(), so a tree that loops cannot
// keep them running.
constexpr int kDeepest = 64;
// Coordinates relative to the screen, and the state bits read.
constexpr uint kScreen = 0;
// Both bits lie below 32, which is why the first word of the state set is all that has to be read.
constexpr uint kActiveBit = 1u << 1;
constexpr uint kShowingBit = 1u << 25;

// Besides the mapping below, this decides where window() stops climbing.
bool isWindowRole(const QString& role) {
    return role == QLatin1String("frame") || role == QLatin1String("window") ||
           role == QLatin1String("dialog") || role == QLatin1String("alert") ||
           role == QLatin1String("file chooser");
}

// The service's own role names for the roles the system code tells apart.
QString axRole(const QString& role) {
    if (isWindowRole(role)) return QStringLiteral("AXWindow");
    if (role == QLatin1String("application")) return QStringLiteral("AXApplication");
    if (role == QLatin1String("push button") || role == QLatin1String("toggle button")) {
        return QStringLiteral("AXButton");
    }
    if (role == QLatin1String("check box")) return QStringLiteral("AXCheckBox");
    if (role == QLatin1String("radio button")) return QStringLiteral("AXRadioButton");
    if (role == QLatin1String("entry") || role == QLatin1String("text") ||
        role == QLatin1String("password text")) {
        return QStringLiteral("AXTextField");
    }
    if (role == QLatin1String("label") || role == QLatin1String("static")) {
        return QStringLiteral("AXStaticText");
    }
    if (role == QLatin1String("link")) return QStringLiteral("AXLink");
    if (role == QLatin1String("menu item")) return QStringLiteral("AXMenuItem");
    // A role not listed above is reported as a group and not as a failure.
    return QStringLiteral("AXGroup");
}

// Strips one variant layer and passes other values through, so the readers below accept both a
// property's value and a plain reply argument.
QVariant unwrapped(const QVariant& v) {
    if (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>()) {
        return v.value<QDBusVariant>().variant();
    }
    return v;
}

// An object reference "(so)".
std::optional<QPair<QString, QString>> objectRef(const QVariant& value) {
    const QVariant v = unwrapped(value);
    // Qt hands over compound D-Bus values undecoded as a QDBusArgument; anything else cannot be a
    // reference.
    if (v.userType() != qMetaTypeId<QDBusArgument>()) return std::nullopt;
    const QDBusArgument arg = v.value<QDBusArgument>();
    // The signature is checked before reading, because the extraction below assumes exactly a
    // string followed by an object path.
    if (arg.currentSignature() != QLatin1String("(so)")) return std::nullopt;
    QString service;
    QDBusObjectPath path;
    arg.beginStructure();
    arg >> service >> path;
    arg.endStructure();
    return qMakePair(service, path.path());
}

// Reads an array of such references. A value that is not an undecoded argument gives an empty
// list, which callers treat like an application without children.
QList<QPair<QString, QString>> objectRefs(const QVariant& value) {
    QList<QPair<QString, QString>> out;
    const QVariant v = unwrapped(value);
    if (v.userType() != qMetaTypeId<QDBusArgument>()) return out;
    const QDBusArgument arg = v.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString service;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> service >> path;
        arg.endStructure();
        out.append({service, path.path()});
    }
    arg.endArray();
    return out;
}

// Reads four integers as position and size: 10, 20, 300, 200 covers x from 10 to 309 and y from 20
// to 219.
std::optional<QRect> extents(const QVariant& value) {
    const QVariant v = unwrapped(value);
    if (v.userType() != qMetaTypeId<QDBusArgument>()) return std::nullopt;
    const QDBusArgument arg = v.value<QDBusArgument>();
    int x = 0, y = 0, w = 0, h = 0;
    arg.beginStructure();
    arg >> x >> y >> w >> h;
    arg.endStructure();
    return QRect(x, y, w, h);
}

// The state set is an array of 32-bit words, and the first holds bits 0 to 31. It may arrive
// undecoded or already as a list, so both forms are read. An empty set gives 0, meaning that no
// state is set.
uint firstStateWord(const QVariant& value) {
    const QVariant v = unwrapped(value);
    if (v.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        QList<uint> words;
        arg >> words;
        return words.isEmpty() ? 0 : words.first();
    }
    const QList<uint> words = v.value<QList<uint>>();
    return words.isEmpty() ? 0 : words.first();
}

// Numbers the connection names across all instances in the process. Qt returns the existing
// connection when a name is used again, so each attempt needs its own.
std::atomic<int> connections{0};

}  // namespace

AtspiElements::AtspiElements() = default;

AtspiElements::~AtspiElements() {
    // Qt keeps connections by name, so destroying bus_ alone would leave this one registered.
    if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
}

// Tries once per instance; later calls repeat the stored outcome and reason. The lock is held for
// the whole attempt, so a second thread waits for its result instead of starting another. The
// reason is written only on failure, and callers that don't need it pass null.
bool AtspiElements::connect(QString* why) {
    std::lock_guard lock(mutex_);
    if (!tried_) {
        tried_ = true;
        // An address in the environment wins; the session bus is asked only when the variable is
        // unset or empty.
        QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
        if (address.isEmpty()) {
            const QDBusMessage reply = QDBusConnection::sessionBus().call(
                QDBusMessage::createMethodCall(
                    QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                    QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                QDBus::Block, kTimeout);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                address = reply.arguments().first().toString();
            } else {
                unavailable_ = QStringLiteral("no hay bus de accesibilidad (%1)")
                                   .arg(reply.errorMessage().isEmpty() ? reply.errorName()
                                                                       : reply.errorMessage());
            }
        }
        if (!address.isEmpty()) {
            const QDBusConnection bus = QDBusConnection::connectToBus(
                address, QStringLiteral("ordivo-atspi-%1").arg(connections.fetch_add(1)));
            if (bus.isConnected()) {
                bus_ = bus;
            } else {
                unavailable_ = QStringLiteral("no se pudo conectar al bus de accesibilidad (%1)")
                                   .arg(bus.lastError().message());
                // A failed attempt is registered under its name too, so it is removed here, after
                // its error has been read.
                QDBusConnection::disconnectFromBus(bus.name());
            }
        }
    }
    if (!bus_ && why) *why = unavailable_;
    return bus_.has_value();
}

// Gives the same service and path the same number each time, which lets handles made from these
// numbers compare equal. Numbers are positions in refs_ counted from 1, so 0 is free to mean no
// element. Entries are not removed, so a number keeps its meaning for as long as this object
// lives.
AtspiElements::Id AtspiElements::idOf(const Ref& ref) {
    std::lock_guard lock(mutex_);
    const auto key = qMakePair(ref.service, ref.path);
    if (const auto it = ids_.constFind(key); it != ids_.cend()) return *it;
    refs_.push_back(ref);
    const Id id = refs_.size();
    ids_.insert(key, id);
    return id;
}

// With three references stored, 1 to 3 are valid and 3 reads refs_[2]. The result is a copy,
// usable after the lock is released.
std::optional<AtspiElements::Ref> AtspiElements::refOf(Id id) {
    std::lock_guard lock(mutex_);
    if (id == 0 || id > refs_.size()) return std::nullopt;
    return refs_[id - 1];
}

// Blocks the calling thread until the answer or the timeout. An error reply, a timeout and a
// missing connection look alike to the caller: none.
std::optional<QVariantList> AtspiElements::call(const Ref& ref, const QString& iface,
                                                const QString& method, const QVariantList& args) {
    if (!bus_) return std::nullopt;
    QDBusMessage message = QDBusMessage::createMethodCall(ref.service, ref.path, iface, method);
    message.setArguments(args);
    const QDBusMessage reply = bus_->call(message, QDBus::Block, kTimeout);
    if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    return reply.arguments();
}

std::optional<QVariant> AtspiElements::property(const Ref& ref, const QString& iface,
                                                const QString& name) {
    // The standard Get method wraps its result in a variant, which is why the value is unwrapped
    // before it is returned.
    const std::optional<QVariantList> reply =
        call(ref, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
             {iface, name});
    if (!reply || reply->isEmpty()) return std::nullopt;
    return unwrapped(reply->first());
}

std::optional<AtspiElements::Ref> AtspiElements::reference(const Ref& from, const QVariant& value) {
    const auto found = objectRef(value);
    if (!found || found->second == kNullPath || found->second.isEmpty()) return std::nullopt;
    // An empty service name is taken to mean the same application as the element that was asked.
    // The process id is carried over from there as well.
    const QString service = found->first.isEmpty() ? from.service : found->first;
    return Ref{service, found->second, from.pid};
}

// The registry's children are the root objects of the applications on the bus. For each, the bus
// daemon is asked which process owns the service, and the first match wins.
std::optional<QString> AtspiElements::serviceOf(std::int32_t pid) {
    const Ref registry{kRegistry, kRootPath, 0};
    const std::optional<QVariantList> children =
        call(registry, kAccessible, QStringLiteral("GetChildren"));
    if (!children || children->isEmpty()) return std::nullopt;
    // bus_ is known to be set here, since the call above could not have been answered without it.
    QDBusConnectionInterface* daemon = bus_->interface();
    for (const auto& [service, path] : objectRefs(children->first())) {
        const QDBusReply<uint> owner = daemon->servicePid(service);
        if (owner.isValid() && std::int32_t(owner.value()) == pid) return service;
    }
    return std::nullopt;
}

std::optional<AtspiElements::Id> AtspiElements::elementAt(std::int32_t pid, QPoint point,
                                                          QString* why) {
    if (!connect(why)) return std::nullopt;
    const std::optional<QString> service = serviceOf(pid);
    if (!service) {
        if (why) *why = QStringLiteral("el proceso %1 no está en el bus de accesibilidad").arg(pid);
        return std::nullopt;
    }
    const Ref root{*service, kRootPath, pid};
    const std::optional<QVariantList> windows =
        call(root, kAccessible, QStringLiteral("GetChildren"));
    std::optional<Ref> current;
    bool currentActive = false;
    // A failed or empty reply becomes an empty list, so the loop is skipped and the search ends
    // with nothing found.
    for (const auto& [s, path] : windows && !windows->isEmpty()
                                     ? objectRefs(windows->first())
                                     : QList<QPair<QString, QString>>{}) {
        const Ref window{s.isEmpty() ? *service : s, path, pid};
        const auto state = call(window, kAccessible, QStringLiteral("GetState"));
        const uint bits = state && !state->isEmpty() ? firstStateWord(state->first()) : 0;
        // Windows that are not showing drop out before their extents are requested, which spares a
        // round trip.
        if (!(bits & kShowingBit)) continue;
        const auto box =
            call(window, kComponent, QStringLiteral("GetExtents"), {QVariant::fromValue(kScreen)});
        if (!box || box->isEmpty()) continue;
        const std::optional<QRect> frame = extents(box->first());
        if (!frame || !frame->contains(point)) continue;
        const bool active = bits & kActiveBit;
        // The first window containing the point is kept unless a later one is active and it is
        // not. With an inactive P, an active Q and an active R, the choice goes from P to Q and
        // stays there.
        if (!current || (active && !currentActive)) {
            current = window;
            currentActive = active;
        }
    }
    if (!current) {
        if (why) {
            *why = QStringLiteral("el proceso %1 no muestra ningún elemento accesible en %2,%3")
                       .arg(pid)
                       .arg(point.x())
                       .arg(point.y());
        }
        return std::nullopt;
    }
    // One answer may lead just one level down, so the question is put again to each element found.
    // A failed request ends the descent but keeps the last element, so the hit test still yields
    // at least the window.
    for (int depth = 0; depth < kDeepest; ++depth) {
        const auto reply = call(*current, kComponent, QStringLiteral("GetAccessibleAtPoint"),
                                {point.x(), point.y(), QVariant::fromValue(kScreen)});
        if (!reply || reply->isEmpty()) break;
        const std::optional<Ref> inner = reference(*current, reply->first());
        // An element that names itself has nothing deeper at the point.
        if (!inner || inner->path == current->path) break;
        current = inner;
    }
    return idOf(*current);
}

QString AtspiElements::roleName(const Ref& ref) {
    const auto reply = call(ref, kAccessible, QStringLiteral("GetRoleName"));
    return reply && !reply->isEmpty() ? reply->first().toString() : QString();
}

QStringList AtspiElements::interfaces(const Ref& ref) {
    const auto reply = call(ref, kAccessible, QStringLiteral("GetInterfaces"));
    return reply && !reply->isEmpty() ? unwrapped(reply->first()).toStringList() : QStringList();
}

std::optional<QString> AtspiElements::text(const Ref& ref) {
    // The end offset -1 asks for the text up to its end.
    const auto reply = call(ref, kText, QStringLiteral("GetText"), {0, -1});
    if (!reply || reply->isEmpty()) return std::nullopt;
    return reply->first().toString();
}

// Takes the first selection when there are several. Its two offsets are passed on to GetText just
// as they were received.
std::optional<QString> AtspiElements::selectedText(const Ref& ref) {
    const auto count = call(ref, kText, QStringLiteral("GetNSelections"));
    if (!count || count->isEmpty() || count->first().toInt() < 1) return std::nullopt;
    const auto range = call(ref, kText, QStringLiteral("GetSelection"), {QVariant(0)});
    if (!range || range->size() < 2) return std::nullopt;
    const auto reply = call(ref, kText, QStringLiteral("GetText"), {range->at(0), range->at(1)});
    if (!reply || reply->isEmpty()) return std::nullopt;
    return reply->first().toString();
}

// Tries the element's first hyperlink and then, if that gave no text, the address of the document.
// The interfaces are asked for first, so neither request goes to an element that does not offer
// it.
std::optional<QUrl> AtspiElements::link(const Ref& ref) {
    const QStringList offered = interfaces(ref);
    QString text;
    if (offered.contains(kHyperlink)) {
        const auto reply = call(ref, kHyperlink, QStringLiteral("GetURI"), {0});
        if (reply && !reply->isEmpty()) text = reply->first().toString();
    }
    if (text.isEmpty() && offered.contains(kDocument)) {
        const auto reply =
            call(ref, kDocument, QStringLiteral("GetAttributeValue"), {QStringLiteral("DocURL")});
        if (reply && !reply->isEmpty()) text = reply->first().toString();
    }
    const QUrl url(text);
    // An empty string is tested separately so that a missing address gives none and not an empty
    // URL.
    if (text.isEmpty() || !url.isValid()) return std::nullopt;
    return url;
}

// Translates the service's attribute names into bus requests. An unknown number or a missing
// connection is reported as an invalid element, and a name not handled below as unsupported.
AXResult<AXValue> AtspiElements::attribute(Id id, const QString& name) {
    using Result = AXResult<AXValue>;
    const std::optional<Ref> ref = refOf(id);
    if (!ref || !connect(nullptr)) return Result::error(AXError::invalidElement);
    // Only a failed read is an error; an element with an empty name still succeeds, with empty
    // text.
    const auto textResult = [](const std::optional<QVariant>& v) {
        if (!v) return Result::error(AXError::cannotComplete);
        return Result::ok(AXValue(v->toString()));
    };
    if (name == QLatin1String("AXRole")) {
        const QString role = roleName(*ref);
        // roleName() returns an empty string when the request fails, so emptiness has to be caught
        // before axRole() would turn it into a group.
        if (role.isEmpty()) return Result::error(AXError::cannotComplete);
        return Result::ok(AXValue(axRole(role)));
    }
    if (name == QLatin1String("AXRoleDescription")) {
        const auto reply = call(*ref, kAccessible, QStringLiteral("GetLocalizedRoleName"));
        if (!reply || reply->isEmpty()) return Result::error(AXError::cannotComplete);
        return Result::ok(AXValue(reply->first().toString()));
    }
    if (name == QLatin1String("AXTitle")) {
        return textResult(property(*ref, kAccessible, QStringLiteral("Name")));
    }
    if (name == QLatin1String("AXDescription")) {
        return textResult(property(*ref, kAccessible, QStringLiteral("Description")));
    }
    if (name == QLatin1String("AXHelp")) {
        const std::optional<QVariant> help =
            property(*ref, kAccessible, QStringLiteral("HelpText"));
        // A HelpText that cannot be read counts as an attribute the element lacks, unlike the name
        // and description, whose failure is cannotComplete.
        if (!help) return Result::error(AXError::attributeUnsupported);
        return Result::ok(AXValue(help->toString()));
    }
    if (name == QLatin1String("AXValue")) {
        const QStringList offered = interfaces(*ref);
        // The number comes before the text: an element offering both answers with a double, and
        // its text is used only if reading the number fails.
        if (offered.contains(kValue)) {
            const auto v = property(*ref, kValue, QStringLiteral("CurrentValue"));
            if (v) return Result::ok(AXValue(v->toDouble()));
        }
        if (offered.contains(kText)) {
            if (const auto t = text(*ref)) return Result::ok(AXValue(*t));
        }
        return Result::error(AXError::attributeUnsupported);
    }
    if (name == QLatin1String("AXSelectedText")) {
        const auto t = selectedText(*ref);
        // No selection and a failed request both end here, since selectedText() does not tell them
        // apart.
        if (!t) return Result::error(AXError::noValue);
        return Result::ok(AXValue(*t));
    }
    if (name == QLatin1String("AXURL")) {
        const auto url = link(*ref);
        if (!url) return Result::error(AXError::noValue);
        return Result::ok(AXValue(*url));
    }
    return Result::error(AXError::attributeUnsupported);
}

// None means the parent could not be read or there is none. Otherwise the result is either an
// element with its number or, when the parent is the application's root, just the application
// flag.
std::optional<AtspiElements::Parent> AtspiElements::parent(Id id) {
    const std::optional<Ref> ref = refOf(id);
    if (!ref || !connect(nullptr)) return std::nullopt;
    const std::optional<QVariant> value = property(*ref, kAccessible, QStringLiteral("Parent"));
    if (!value) return std::nullopt;
    const std::optional<Ref> up = reference(*ref, *value);
    if (!up) return std::nullopt;
    // The root is not entered in the number table, so callers must check the flag before using the
    // element.
    if (up->path == kRootPath) return Parent{std::nullopt, true};
    return Parent{idOf(*up), false};
}

// Starts with the element itself, so a window is its own answer. Each level costs a request for
// the role and one for the parent. Reaching the application without meeting a window role gives
// none.
std::optional<AtspiElements::Id> AtspiElements::window(Id id) {
    std::optional<Id> current = id;
    for (int depth = 0; current && depth < kDeepest; ++depth) {
        const std::optional<Ref> ref = refOf(*current);
        if (!ref) return std::nullopt;
        if (isWindowRole(roleName(*ref))) return current;
        const std::optional<Parent> up = parent(*current);
        if (!up || up->application) return std::nullopt;
        current = up->element;
    }
    return std::nullopt;
}

// Asked anew on every call, so the frame follows a moved window; the coordinates are relative to
// the screen.
std::optional<QRect> AtspiElements::frame(Id id) {
    const std::optional<Ref> ref = refOf(id);
    if (!ref || !connect(nullptr)) return std::nullopt;
    const auto reply =
        call(*ref, kComponent, QStringLiteral("GetExtents"), {QVariant::fromValue(kScreen)});
    if (!reply || reply->isEmpty()) return std::nullopt;
    return extents(reply->first());
}

// Read from the table without a bus request, so it still answers after the application has gone.
std::optional<std::int32_t> AtspiElements::pid(Id id) {
    const std::optional<Ref> ref = refOf(id);
    if (!ref) return std::nullopt;
    return ref->pid;
}

}  // namespace ordivo
