/*
 * Converts clipboard records to and from JSON and builds the text that a search looks in. Reading
 * is strict about types: the required keys are checked first, then the optional ones, and the
 * first failure ends the read with its reason. Writing leaves out the optional values that are not
 * set, which reading takes as absent, so both directions must agree on the same keys and kind
 * names.
 */
#include "clipboard/clip.h"

#include <QFileInfo>
#include <QJsonArray>
#include <cmath>

#include "platform/json.h"

namespace ordivo {

namespace {

// These spellings are the stored format, used for both writing and reading. Changing one makes
// stored records fail to load or lose that value.
const QString kId = QStringLiteral("id");
const QString kKind = QStringLiteral("kind");
const QString kText = QStringLiteral("text");
const QString kFiles = QStringLiteral("files");
const QString kImage = QStringLiteral("image");
const QString kSource = QStringLiteral("source");
const QString kDate = QStringLiteral("date");
const QString kHash = QStringLiteral("hash");
const QString kPinned = QStringLiteral("pinned");
const QString kOcr = QStringLiteral("ocr");
const QString kInLumbra = QStringLiteral("inLumbra");

bool absent(const QJsonValue& v) {
    return v.isUndefined() || v.isNull();
}

// An optional text: absent or null is none; anything else must be a string.
bool readText(const QJsonObject& o, const QString& key, std::optional<QString>& out, QString* why) {
    const QJsonValue v = o.value(key);
    // `out` is left untouched, so the clip keeps its unset optional. An empty string, in contrast,
    // sets it.
    if (absent(v)) return true;
    if (!v.isString()) {
        if (why) *why = QStringLiteral("«%1» no es un texto").arg(key);
        return false;
    }
    out = v.toString();
    return true;
}

bool readFiles(const QJsonObject& o, std::optional<QStringList>& out, QString* why) {
    const QJsonValue v = o.value(kFiles);
    if (absent(v)) return true;
    QStringList paths;
    bool ok = v.isArray();
    // For a value that is not an array toArray() is empty, so the loop is skipped and `ok` stays
    // false. One element that is not a string rejects the whole list.
    for (const QJsonValue& p : v.toArray()) {
        ok = ok && p.isString();
        paths.append(p.toString());
    }
    if (!ok) {
        if (why) *why = QStringLiteral("«files» no es una lista de textos");
        return false;
    }
    out = paths;
    return true;
}

// The last component of a path, also of a folder's path written with a
// final slash.
QString lastComponent(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    // "/a/docs/" has become "/a/docs" and gives "docs"; with its final slash the name would be
    // empty.
    return QFileInfo(path).fileName();
}

// Returns false so that a caller can record the reason and leave in one statement; `why` may be
// null.
bool fail(QString* why, const QString& reason) {
    if (why) *why = reason;
    return false;
}

// The five keys every record must have.
bool readRequired(const QJsonObject& o, Clip& clip, QString* why) {
    // toString() gives an empty string for a missing key or another type, so the parse check
    // covers those cases as well. The kind below relies on the same.
    const std::optional<QUuid> id = Json::parseUuid(o.value(kId).toString());
    if (!id) return fail(why, QStringLiteral("«id» falta o no es un UUID"));
    const std::optional<Clip::Kind> kind = Clip::kindNamed(o.value(kKind).toString());
    if (!kind) {
        return fail(
            why,
            QStringLiteral("«kind» desconocido (%1)").arg(o.value(kKind).toVariant().toString()));
    }
    if (!o.value(kDate).isDouble()) return fail(why, QStringLiteral("«date» no es un número"));
    // Ages are told in whole units: a date beyond some thousands of years
    // from now is no copy's, and no count of units holds it.
    if (!(std::abs(o.value(kDate).toDouble()) <= Clip::latestDate)) {
        // The condition is written as a negated "within range" so that a NaN, which fails every
        // ordered comparison, is turned away too.
        return fail(why, QStringLiteral("«date» fuera de rango"));
    }
    if (!o.value(kHash).isString()) return fail(why, QStringLiteral("«hash» no es un texto"));
    if (!o.value(kPinned).isBool()) return fail(why, QStringLiteral("«pinned» no es un booleano"));
    // Fields are assigned only once all the checks have passed, so a rejected record leaves `clip`
    // as it was.
    clip.id = *id;
    clip.kind = *kind;
    clip.date = o.value(kDate).toDouble();
    clip.hash = o.value(kHash).toString();
    clip.pinned = o.value(kPinned).toBool();
    return true;
}

}  // namespace

// The names are part of the stored format, so they must stay stable.
QString Clip::kindName(Kind kind) {
    switch (kind) {
        case Kind::text:
            return QStringLiteral("text");
        case Kind::url:
            return QStringLiteral("url");
        case Kind::image:
            return QStringLiteral("image");
        case Kind::files:
            return QStringLiteral("files");
    }
    return {};
}

std::optional<Clip::Kind> Clip::kindNamed(const QString& name) {
    // Searching through kindName() keeps each spelling in one place. A new kind must be added to
    // this list too, or its records could be written but not read back. The match is exact: "Text"
    // gives none.
    for (Kind k : {Kind::text, Kind::url, Kind::image, Kind::files}) {
        if (kindName(k) == name) return k;
    }
    return std::nullopt;
}

QJsonObject Clip::toJson() const {
    QJsonObject o;
    o.insert(kId, Json::uuidString(id));
    o.insert(kKind, kindName(kind));
    if (text) o.insert(kText, *text);
    if (files) o.insert(kFiles, QJsonArray::fromStringList(*files));
    if (image) o.insert(kImage, *image);
    if (source) o.insert(kSource, *source);
    o.insert(kDate, date);
    o.insert(kHash, hash);
    o.insert(kPinned, pinned);
    // An empty recognised text is still written, which keeps "recognised, nothing found" apart
    // from "not recognised".
    if (ocr) o.insert(kOcr, *ocr);
    if (inLumbra) o.insert(kInLumbra, *inLumbra);
    return o;
}

std::optional<Clip> Clip::fromJson(const QJsonValue& value, QString* why) {
    if (!value.isObject()) {
        fail(why, QStringLiteral("no es un objeto"));
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    Clip clip;
    // The checks short-circuit, so `why` holds the first problem only. The partly filled clip is
    // discarded on failure.
    if (!readRequired(o, clip, why) || !readText(o, kText, clip.text, why) ||
        !readFiles(o, clip.files, why) || !readText(o, kImage, clip.image, why) ||
        !readText(o, kSource, clip.source, why) || !readText(o, kOcr, clip.ocr, why)) {
        return std::nullopt;
    }
    const QJsonValue lumbra = o.value(kInLumbra);
    if (!absent(lumbra)) {
        if (!lumbra.isBool()) {
            fail(why, QStringLiteral("«inLumbra» no es un booleano"));
            return std::nullopt;
        }
        clip.inLumbra = lumbra.toBool();
    }
    return clip;
}

// The parts keep their case and line breaks, so folding is up to the search. Files "/a/x.txt" and
// "/b/docs/" with the source "Editor" give "x.txt docs Editor"; their folders and the image's file
// name are left out.
QString Clip::searchable() const {
    QStringList parts;
    if (text) parts.append(*text);
    if (ocr) parts.append(*ocr);
    if (files) {
        QStringList names;
        for (const QString& path : *files) names.append(lastComponent(path));
        parts.append(names.join(QLatin1Char(' ')));
    }
    if (source) parts.append(*source);
    return parts.join(QLatin1Char(' '));
}

}  // namespace ordivo
