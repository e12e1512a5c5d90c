#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace ordivo {

// Where the desktop's screenshot tool saves its pictures, as settings a
// program may read, write and put back. Linux has no system-wide setting:
// each tool keeps its own, and some (the GNOME Shell's built-in one) take
// none at all.
class ScreenshotLocation {
  public:
    virtual ~ScreenshotLocation() = default;

    // The settings that hold the location, in the order they are handled;
    // empty where no screenshot tool here lets a program choose the folder.
    virtual QStringList keys() const = 0;
    bool settable() const { return !keys().isEmpty(); }

    // The folder a setting names (an absolute path); none when the setting
    // is unset, empty or cannot be read.
    virtual std::optional<QString> read(const QString& key) const = 0;
    virtual void write(const QString& key, const QString& folder) = 0;
    // Back to the tool's own default, as if never set.
    virtual void reset(const QString& key) = 0;

    // The location service of this system: the GNOME screenshot tool's
    // "auto-save-directory" through gsettings where that schema is installed,
    // else one that cannot be set.
    static std::unique_ptr<ScreenshotLocation> forThisSystem();
};

// The GNOME screenshot tool's setting, read and written with the gsettings
// program of the tools table.
class GnomeScreenshotLocation final : public ScreenshotLocation {
  public:
    // Asks gsettings once whether the schema and its key exist.
    GnomeScreenshotLocation();

    QStringList keys() const override { return keys_; }
    std::optional<QString> read(const QString& key) const override;
    void write(const QString& key, const QString& folder) override;
    void reset(const QString& key) override;

    // The folder a GVariant string as gsettings prints it names: a quoted
    // path or file URI, "~" standing for `home`; none for an empty string.
    static std::optional<QString> parse(const QString& printed, const QString& home);
    // A folder as a quoted GVariant string holding its file URI.
    static QString quoted(const QString& folder);

  private:
    QStringList keys_;
};

}  // namespace ordivo
