/*
 * Turns the workspace library into JSON and back. Writing goes top down through the encode
 * overloads, each using the one for the level below, and leaves out optional values that are not
 * set. Reading runs through one Decoder per call: its readers mirror that nesting, pass along the
 * path of the value at hand and share one error string, which finish checks once more at the end.
 * The key names are spelled out separately in both halves, so a change in one needs the same
 * change in the other.
 */
#include "app/model/workspace_codec.h"

#include <QJsonArray>
#include <cmath>

#include "platform/json.h"

namespace ordivo::WorkspaceCodec {

// ---- Writing -----------------------------------------------------------------

namespace {

// Two nested pairs: Rect(0.6, 0, 0.4, 0.5) becomes [[0.6, 0], [0.4, 0.5]]. Decoder::rect accepts
// no other form.
QJsonArray rectJson(const Rect& r) {
    return QJsonArray{QJsonArray{r.x(), r.y()}, QJsonArray{r.width(), r.height()}};
}

QJsonArray rectsJson(const QList<Rect>& rects) {
    QJsonArray array;
    for (const Rect& r : rects) array.append(rectJson(r));
    return array;
}

QJsonArray slotsJson(const QList<Slot>& slots) {
    QJsonArray array;
    for (const Slot& s : slots) array.append(encode(s));
    return array;
}

QJsonArray numbersJson(const QList<double>& numbers) {
    QJsonArray array;
    for (const double n : numbers) array.append(n);
    return array;
}

}  // namespace

// An absent key and an empty list mean different things: titles set to an empty list is written as
// [] and read back as set, while an unset one stays out of the object.
QJsonObject encode(const Slot& slot) {
    QJsonObject o{{QStringLiteral("id"), Json::uuidString(slot.id)},
                  {QStringLiteral("rect"), rectJson(slot.rect)},
                  {QStringLiteral("apps"), QJsonArray::fromStringList(slot.apps)}};
    if (slot.titles) o.insert(QStringLiteral("titles"), QJsonArray::fromStringList(*slot.titles));
    if (slot.companionOf)
        o.insert(QStringLiteral("companionOf"), Json::uuidString(*slot.companionOf));
    if (slot.companion) o.insert(QStringLiteral("companion"), slot.companion->rawValue());
    // Other modes are left implicit, since Decoder::slot puts tabs where the key is missing.
    if (slot.mode == SlotMode::strip) o.insert(QStringLiteral("mode"), slot.mode.rawValue());
    if (slot.widths) o.insert(QStringLiteral("widths"), numbersJson(*slot.widths));
    return o;
}

QJsonObject encode(const ScreenLayout& layout) {
    QJsonObject o{{QStringLiteral("screenKey"), layout.screenKey},
                  {QStringLiteral("slots"), slotsJson(layout.slots)}};
    if (layout.gridBackup) o.insert(QStringLiteral("gridBackup"), slotsJson(*layout.gridBackup));
    if (layout.template_) o.insert(QStringLiteral("template"), *layout.template_);
    if (layout.savedShapes) {
        QJsonObject shapes;
        for (auto it = layout.savedShapes->cbegin(); it != layout.savedShapes->cend(); ++it)
            shapes.insert(it.key(), rectsJson(it.value()));
        o.insert(QStringLiteral("savedShapes"), shapes);
    }
    return o;
}

QJsonObject encode(const WorkspaceAction& action) {
    return QJsonObject{{QStringLiteral("id"), Json::uuidString(action.id)},
                       {QStringLiteral("kind"), action.kind.rawValue()},
                       {QStringLiteral("value"), action.value}};
}

QJsonObject encode(const Workspace& workspace) {
    QJsonArray screens;
    for (const ScreenLayout& l : workspace.screens) screens.append(encode(l));
    QJsonArray actions;
    for (const WorkspaceAction& a : workspace.actions) actions.append(encode(a));
    QJsonObject o{{QStringLiteral("id"), Json::uuidString(workspace.id)},
                  {QStringLiteral("name"), workspace.name},
                  {QStringLiteral("screens"), screens},
                  {QStringLiteral("actions"), actions}};
    if (workspace.savedAt) o.insert(QStringLiteral("savedAt"), *workspace.savedAt);
    return o;
}

QJsonObject encode(const WorkspaceLibrary& library) {
    QJsonArray items;
    for (const Workspace& w : library.items) items.append(encode(w));
    return QJsonObject{{QStringLiteral("items"), items},
                       {QStringLiteral("activeID"), Json::uuidString(library.activeID)},
                       {QStringLiteral("defaultID"), Json::uuidString(library.defaultID)}};
}

// ---- Reading -----------------------------------------------------------------

namespace {

// Reads values strictly. A failure records the first error and the readers
// go on with defaults; the caller throws the result away when `error` is set.
class Decoder {
  public:
    // The shared signature of the readers, which lets list, required and optional take any
    // matching one as a pointer to member.
    template <typename T>
    using Reader = std::optional<T> (Decoder::*)(const QJsonValue&, const QString&);

    // Empty as long as nothing has failed. It is never reset, so a Decoder serves one document
    // only.
    QString error;

    std::optional<QJsonObject> object(const QJsonValue& v, const QString& path) {
        if (!v.isObject()) return fail(path, QStringLiteral("no es un objeto"));
        return v.toObject();
    }
    std::optional<QString> string(const QJsonValue& v, const QString& path) {
        if (!v.isString()) return fail(path, QStringLiteral("no es un texto"));
        return v.toString();
    }
    // isDouble holds for whole JSON numbers as well, so 1 and 1.0 both pass.
    std::optional<double> number(const QJsonValue& v, const QString& path) {
        if (!v.isDouble() || !std::isfinite(v.toDouble()))
            return fail(path, QStringLiteral("no es un número finito"));
        return v.toDouble();
    }
    std::optional<QUuid> uuid(const QJsonValue& v, const QString& path) {
        const std::optional<QString> text = string(v, path);
        if (!text) return std::nullopt;
        const std::optional<QUuid> id = Json::parseUuid(*text);
        if (!id) return fail(path, QStringLiteral("no es un UUID"));
        return id;
    }
    std::optional<Rect> rect(const QJsonValue& v, const QString& path);
    template <typename T, Reader<T> read>
    std::optional<QList<T>> list(const QJsonValue& v, const QString& path);
    std::optional<QStringList> strings(const QJsonValue& v, const QString& path);
    template <typename E>
    std::optional<E> raw(const QJsonValue& v, const QString& path);
    std::optional<QMap<QString, QList<Rect>>> shapes(const QJsonValue& v, const QString& path);

    std::optional<Slot> slot(const QJsonValue& v, const QString& path);
    std::optional<ScreenLayout> layout(const QJsonValue& v, const QString& path);
    std::optional<WorkspaceAction> action(const QJsonValue& v, const QString& path);
    std::optional<Workspace> workspace(const QJsonValue& v, const QString& path);
    std::optional<WorkspaceLibrary> library(const QJsonValue& v);

    // A key that must be there (null counts as missing).
    template <typename T>
    std::optional<T> required(const QJsonObject& o, const QString& path, const char* key,
                              Reader<T> read) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return fail(join(path, key), QStringLiteral("falta la clave"));
        return (this->*read)(v, join(path, key));
    }
    // A key that may be missing or null.
    template <typename T>
    std::optional<T> optional(const QJsonObject& o, const QString& path, const char* key,
                              Reader<T> read) {
        // A missing key and a malformed value both give nullopt; only `error` tells them apart, so
        // callers that fall back with value_or must check it afterwards.
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        return (this->*read)(v, join(path, key));
    }

  private:
    // Returns nullopt_t, which converts to whichever optional the calling reader returns. The
    // first message is kept, since later ones may just follow from it.
    std::nullopt_t fail(const QString& path, const QString& what) {
        // One arg call fills in both texts together, so a % sign in a key cannot be taken for a
        // placeholder. A slot without an id reads "falta la clave en
        // items[0].screens[1].slots[2].id".
        if (error.isEmpty())
            error = QStringLiteral("%1 en %2")
                        .arg(what, path.isEmpty() ? QStringLiteral("la raíz") : path);
        return std::nullopt;
    }
    static QString join(const QString& path, const char* key) {
        return path.isEmpty() ? QLatin1String(key) : path + QLatin1Char('.') + QLatin1String(key);
    }
};

// Numbers have to be finite, but neither their sign nor their range is checked, so users of the
// rectangle cannot rely on it lying within the unit square.
std::optional<Rect> Decoder::rect(const QJsonValue& v, const QString& path) {
    auto pair = [](const QJsonValue& p) {
        const QJsonArray a = p.toArray();
        return p.isArray() && a.size() == 2 && a[0].isDouble() && a[1].isDouble() &&
               std::isfinite(a[0].toDouble()) && std::isfinite(a[1].toDouble());
    };
    const QJsonArray outer = v.toArray();
    if (!v.isArray() || outer.size() != 2 || !pair(outer[0]) || !pair(outer[1]))
        return fail(path, QStringLiteral("no es un rectángulo [[x, y], [ancho, alto]]"));
    const QJsonArray origin = outer[0].toArray();
    const QJsonArray size = outer[1].toArray();
    return Rect(origin[0].toDouble(), origin[1].toDouble(), size[0].toDouble(), size[1].toDouble());
}

// With the element reader as a template argument, each instantiation has the plain Reader
// signature; that is how a list of layouts, itself holding lists of slots, can be handed to
// required and optional. The first bad element ends the whole list, so a shortened list is never
// returned.
template <typename T, Decoder::Reader<T> read>
std::optional<QList<T>> Decoder::list(const QJsonValue& v, const QString& path) {
    if (!v.isArray()) return fail(path, QStringLiteral("no es una lista"));
    const QJsonArray array = v.toArray();
    QList<T> result;
    for (qsizetype i = 0; i < array.size(); ++i) {
        std::optional<T> element =
            (this->*read)(array[i], QStringLiteral("%1[%2]").arg(path).arg(i));
        if (!element) return std::nullopt;
        result.append(std::move(*element));
    }
    return result;
}

std::optional<QStringList> Decoder::strings(const QJsonValue& v, const QString& path) {
    return list<QString, &Decoder::string>(v, path);
}

// E has to offer a static fromRaw that returns an optional. Unknown text is an error rather than a
// reason to fall back, so a single unknown mode refuses the whole document.
template <typename E>
std::optional<E> Decoder::raw(const QJsonValue& v, const QString& path) {
    const std::optional<QString> text = string(v, path);
    if (!text) return std::nullopt;
    const std::optional<E> value = E::fromRaw(*text);
    if (!value) return fail(path, QStringLiteral("valor desconocido «%1»").arg(*text));
    return value;
}

// Keys are kept as they come, without being looked up among the templates. They become part of the
// path, as in "savedShapes.2 filas[1]".
std::optional<QMap<QString, QList<Rect>>> Decoder::shapes(const QJsonValue& v,
                                                          const QString& path) {
    const std::optional<QJsonObject> o = object(v, path);
    if (!o) return std::nullopt;
    QMap<QString, QList<Rect>> result;
    for (auto it = o->begin(); it != o->end(); ++it) {
        const auto rects =
            list<Rect, &Decoder::rect>(it.value(), path + QLatin1Char('.') + it.key());
        if (!rects) return std::nullopt;
        result.insert(it.key(), *rects);
    }
    return result;
}

// Reading goes on after a failed field, with a filler such as a null id in its place. Fillers
// never leave this function, because the error test at the end returns nullopt.
std::optional<Slot> Decoder::slot(const QJsonValue& v, const QString& path) {
    const std::optional<QJsonObject> o = object(v, path);
    if (!o) return std::nullopt;
    Slot s;
    s.id = required(*o, path, "id", &Decoder::uuid).value_or(QUuid());
    s.rect = required(*o, path, "rect", &Decoder::rect).value_or(Rect());
    s.apps = optional(*o, path, "apps", &Decoder::strings).value_or(QStringList());
    s.titles = optional(*o, path, "titles", &Decoder::strings);
    s.companionOf = optional(*o, path, "companionOf", &Decoder::uuid);
    s.companion = optional(*o, path, "companion", &Decoder::raw<Companion>);
    s.mode = optional(*o, path, "mode", &Decoder::raw<SlotMode>).value_or(SlotMode::tabs);
    s.widths = optional(*o, path, "widths", &Decoder::list<double, &Decoder::number>);
    // Files of an earlier version marked terminal companions this way.
    if (!s.companionOf) {
        // terminalOf counts only without companionOf, and it replaces any companion kind read
        // above. encode writes companionOf and companion instead, so saving converts the entry.
        if (const auto parent = optional(*o, path, "terminalOf", &Decoder::uuid)) {
            s.companionOf = parent;
            s.companion = Companion::terminal;
        }
    }
    if (!error.isEmpty()) return std::nullopt;
    return s;
}

std::optional<ScreenLayout> Decoder::layout(const QJsonValue& v, const QString& path) {
    const std::optional<QJsonObject> o = object(v, path);
    if (!o) return std::nullopt;
    ScreenLayout l;
    l.screenKey = required(*o, path, "screenKey", &Decoder::string).value_or(QString());
    l.slots =
        required(*o, path, "slots", &Decoder::list<Slot, &Decoder::slot>).value_or(QList<Slot>());
    l.gridBackup = optional(*o, path, "gridBackup", &Decoder::list<Slot, &Decoder::slot>);
    // Any text passes here; ScreenLayout::apply looks it up with fromRaw and remembers no shape
    // for a name it does not find.
    l.template_ = optional(*o, path, "template", &Decoder::string);
    l.savedShapes = optional(*o, path, "savedShapes", &Decoder::shapes);
    if (!error.isEmpty()) return std::nullopt;
    return l;
}

std::optional<WorkspaceAction> Decoder::action(const QJsonValue& v, const QString& path) {
    const std::optional<QJsonObject> o = object(v, path);
    if (!o) return std::nullopt;
    WorkspaceAction a;
    a.id = required(*o, path, "id", &Decoder::uuid).value_or(QUuid());
    // The url kind only fills the gap after a failure; a missing or unknown kind is an error.
    a.kind = required(*o, path, "kind", &Decoder::raw<WorkspaceAction::Kind>)
                 .value_or(WorkspaceAction::Kind::url);
    a.value = required(*o, path, "value", &Decoder::string).value_or(QString());
    if (!error.isEmpty()) return std::nullopt;
    return a;
}

// Each key is optional at this level, so {} yields a workspace named "Principal" with a new id and
// no screens or actions. A key that is present is still read strictly.
std::optional<Workspace> Decoder::workspace(const QJsonValue& v, const QString& path) {
    const std::optional<QJsonObject> o = object(v, path);
    if (!o) return std::nullopt;
    Workspace w;
    // The substitute id is generated anew, so decoding the same document without an id twice gives
    // two different ids.
    w.id = optional(*o, path, "id", &Decoder::uuid).value_or(QUuid::createUuid());
    w.name = optional(*o, path, "name", &Decoder::string).value_or(QStringLiteral("Principal"));
    w.screens = optional(*o, path, "screens", &Decoder::list<ScreenLayout, &Decoder::layout>)
                    .value_or(QList<ScreenLayout>());
    w.actions = optional(*o, path, "actions", &Decoder::list<WorkspaceAction, &Decoder::action>)
                    .value_or(QList<WorkspaceAction>());
    w.savedAt = optional(*o, path, "savedAt", &Decoder::number);
    if (!error.isEmpty()) return std::nullopt;
    return w;
}

// The three keys are required, and a failure in one workspace refuses the library as a whole.
// activeID and defaultID are checked for their format alone, not for naming one of the items.
std::optional<WorkspaceLibrary> Decoder::library(const QJsonValue& v) {
    const QString path;
    const std::optional<QJsonObject> o = object(v, path);
    if (!o) return std::nullopt;
    WorkspaceLibrary library;
    library.items = required(*o, path, "items", &Decoder::list<Workspace, &Decoder::workspace>)
                        .value_or(QList<Workspace>());
    library.activeID = required(*o, path, "activeID", &Decoder::uuid).value_or(QUuid());
    library.defaultID = required(*o, path, "defaultID", &Decoder::uuid).value_or(QUuid());
    if (!error.isEmpty()) return std::nullopt;
    return library;
}

// `error` may be null; otherwise it is overwritten on success too, where it becomes empty.
template <typename T>
std::optional<T> finish(Decoder& decoder, std::optional<T> result, QString* error) {
    if (error) *error = decoder.error;
    if (!decoder.error.isEmpty()) return std::nullopt;
    return result;
}

}  // namespace

// decoder.library(value) is evaluated before the body of finish runs, and the decoder goes in by
// reference, so finish sees the error that was left there.
std::optional<WorkspaceLibrary> decodeLibrary(const QJsonValue& value, QString* error) {
    Decoder decoder;
    return finish(decoder, decoder.library(value), error);
}

// The empty path makes this workspace the root: messages start at its own keys, as in
// "screens[0].slots", and a value that is not an object is reported at "la raíz".
std::optional<Workspace> decodeWorkspace(const QJsonValue& value, QString* error) {
    Decoder decoder;
    std::optional<Workspace> w = decoder.workspace(value, QString());
    return finish(decoder, std::move(w), error);
}

}  // namespace ordivo::WorkspaceCodec
