#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <vector>

#include "platform/defaults.h"

class QWidget;

namespace ordivo {

namespace Keys {
// The two appearance choices of the settings window.
inline const DefaultsKey<QString> accent{"accent", QStringLiteral("quentar")};
inline const DefaultsKey<double> glassOpacity{"glassOpacity", 0.56};
}  // namespace Keys

// The user's two appearance choices: the accent palette and the glass
// opacity. One instance per platform context, made on first use; every view
// that draws with either value redraws when it changes (see `watch`).
class Look final : public QObject {
    Q_OBJECT
  public:
    struct Palette {
        QColor glow;
        QColor accent;
        QColor edge;
    };
    struct Entry {
        QString id;
        QString name;
        Palette palette;
    };

    // The instance of the installed platform context. It lives as a child of
    // that context's user defaults, so a new context gets a new Look.
    static Look& shared();

    // The six palettes, in the order the settings list them.
    static const std::vector<Entry>& palettes();
    // The palette of the first entry with that id, or the first entry's.
    static const Palette& palette(const QString& id);

    QString accentID() const { return accentID_; }
    double glass() const { return glass_; }
    // Both write user defaults every time, and notify only when the value changed.
    void setAccentID(const QString& id);
    void setGlass(double glass);

    // The current palette: the palette of `accentID`.
    const Palette& palette() const { return palette(accentID_); }

    // Repaints the widget whenever either choice changes, for as long as it lives.
    void watch(QWidget* widget);

    // The values stored under the two keys, by the rules of a fresh start:
    // a missing or non-text accent is "quentar" (an unknown id is kept as it
    // is); a missing or non-number opacity is 0.56 (no range check).
    static QString storedAccentID(const Defaults& defaults);
    static double storedGlass(const Defaults& defaults);

  Q_SIGNALS:
    void accentIDChanged();
    void glassChanged();
    // After either of the two.
    void changed();

  private:
    explicit Look(Defaults& defaults);
    void reload();

    Defaults& defaults_;
    QString accentID_;
    double glass_ = 0;
};

}  // namespace ordivo
