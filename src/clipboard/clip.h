#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace ordivo {

class ClipAction;
class DataDetector;

// One copy in the clipboard history. Stored in "index.json" as an object
// whose keys are the field names; optional fields are left out when absent.
struct Clip {
    enum class Kind { text, url, image, files };

    QUuid id;
    Kind kind = Kind::text;
    // text and url clips: the copied text, untrimmed.
    std::optional<QString> text;
    // files clips: the paths, in the order they were copied.
    std::optional<QStringList> files;
    // image clips: the PNG file's name in the clipboard folder.
    std::optional<QString> image;
    // The application the copy came from.
    std::optional<QString> source;
    // Seconds since 2001-01-01 00:00:00 UTC.
    double date = 0;
    // The farthest a stored date may lie from 2001 either way (about 3,000
    // years); a record beyond it is not read.
    static constexpr double latestDate = 1e11;
    // 64 lower-case hexadecimal digits (ClipHistory::hash).
    QString hash;
    bool pinned = false;
    // image clips: the recognised text; empty when recognition found none.
    std::optional<QString> ocr;
    std::optional<bool> inLumbra;

    bool operator==(const Clip&) const = default;

    static QString kindName(Kind kind);
    static std::optional<Kind> kindNamed(const QString& name);

    QJsonObject toJson() const;
    // None, with the reason in `why`, when a required key is missing or a
    // value has the wrong type; unknown keys are ignored.
    static std::optional<Clip> fromJson(const QJsonValue& value, QString* why = nullptr);

    // What a search looks in: the text, the recognised text, the file names
    // and the source, joined by single blanks.
    QString searchable() const;

    // The one-click actions its content offers (clip_actions.cpp), found by
    // the system's detector unless another is given.
    QList<ClipAction> actions() const;
    QList<ClipAction> actions(const DataDetector& detector) const;
};

}  // namespace ordivo
