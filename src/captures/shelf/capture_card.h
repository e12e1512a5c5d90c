#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/main_loop.h"

namespace ordivo {

class CaptureIndex;
class Captures;
class Platform;

// What one tile of the captures shelf offers and does, without pixels: the
// toolbar, the menus, the suggested-name chip and the short result mark on
// the button that copied.
class CaptureCard final : public QObject {
    Q_OBJECT
  public:
    static constexpr double kFlashSeconds = 1.4;

    struct Flash {
        QString button;  // the symbol of the button that shows the mark
        bool ok = false;
        bool operator==(const Flash&) const = default;
    };
    struct Button {
        QString symbol;
        QString help;
        std::function<void()> action;  // none: the "Más" menu
    };
    struct Entry {
        QString title;
        std::function<void()> action;
        bool destructive = false;
        bool divider() const { return title.isEmpty(); }
    };
    enum class Chip { none, name, thinking };

    CaptureCard(QString path, Platform& platform, Captures& captures, CaptureIndex& index,
                QObject* parent = nullptr);

    const QString& path() const { return path_; }
    QString fileName() const;
    bool isImage() const { return image_; }

    std::vector<Button> toolbar();
    std::vector<Entry> menuItems();
    std::vector<Entry> contextMenu();

    Chip chip() const;
    // The suggested name; none when there is none or it was dismissed.
    std::optional<QString> suggestion() const;

    const std::optional<Flash>& flash() const { return flash_; }
    void show(const QString& button, bool ok);

    // What the picture is made for: the path and the captures' edit count,
    // so a save over any capture remakes every tile's picture.
    QString thumbnailKey() const;

    void copy();
    void copyText();
    void framedCopy();
    void rename(const QString& name);
    void dismissName();
    void suggestName();
    void reveal();
    void trash();

  Q_SIGNALS:
    void flashChanged();

  private:
    QString path_;
    Platform& platform_;
    Captures& captures_;
    CaptureIndex& index_;
    bool image_;
    std::optional<Flash> flash_;
};

}  // namespace ordivo
