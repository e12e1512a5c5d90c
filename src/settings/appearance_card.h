#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include "platform/defaults.h"
#include "settings/card.h"
#include "style/tween.h"

class QLabel;
class QPushButton;

namespace ordivo {

class AppState;
class Defaults;
class SettingSlider;
class SettingSwitch;

// What the appearance card shows and stores, without pixels.
namespace AppearanceCardModel {

inline constexpr double defaultGlass = 0.56;
inline constexpr double glassMinimum = 0.2;
inline constexpr double glassMaximum = 0.92;
inline constexpr double gapMinimum = 0;
inline constexpr double gapMaximum = 32;
inline constexpr double gapStep = 2;

struct Swatch {
    QString id;
    QString name;
    bool selected = false;
    friend bool operator==(const Swatch&, const Swatch&) = default;
};
// One per palette, in order; selected where the id is `accentID` exactly, so
// an unknown id selects none.
QList<Swatch> swatches(const QString& accentID);

// "Como venía" shows while the glass is more than 0.001 from 0.56.
bool showsGlassReset(double glass);

// The gap as the label and the preview read it: the stored value, or the
// default 8 where it is not a finite number; the fraction dropped.
qint64 wholeGap(double gap);
QString gapLabel(double gap);         // "<n> pt"
QString gapPreviewLabel(double gap);  // "Vista previa con <n> puntos de separación"
// The stored gap kept to the slider's range (the default where it is not a
// finite number): a value written by other means may be anything.
double storedGap(const Defaults& defaults);
void setGap(Defaults& defaults, double gap);

// The four switches, in order: title and the key each one stores.
struct SwitchRow {
    QString title;
    DefaultsKey<bool> key;
};
QList<SwitchRow> switchRows();

}  // namespace AppearanceCardModel

// A round sample of one accent palette; checked while it is the chosen one.
class AccentSwatch final : public QAbstractButton {
    Q_OBJECT
  public:
    static constexpr int side = 24;  // the 20 pt circle and 2 pt around it

    AccentSwatch(const AppearanceCardModel::Swatch& swatch, QWidget* parent = nullptr);
    QString paletteID() const { return id_; }
    QSize sizeHint() const override { return QSize(side, side); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    // The chosen palette changes through Look alone, so a click on the
    // chosen swatch leaves it chosen.
    void nextCheckState() override {}

  private:
    QString id_;
};

// Three tiles the way slots stand with a gap between them, drawn at a third
// of the gap, in the recessed well.
class GapPreview final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int height = 110;

    explicit GapPreview(double gap, QWidget* parent = nullptr);
    // The gap as drawn now (it glides to a new value).
    double shownGap() const { return gap_.value(); }
    double gap() const { return gap_.target(); }
    void setGap(double gap, bool animated);
    QVariantAnimation& transition() const { return gap_.animation(); }

    // The three tiles in a preview of that size at that gap: the accent tile
    // on the left, then the upper and the lower tile on the right.
    static QList<QRectF> tiles(const QSizeF& size, double gap);

    QSize sizeHint() const override { return QSize(300, height); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Tween<double> gap_;
};

// "Apariencia": accent palette, glass opacity, four switches and the gap
// between slots with its preview. No tint.
class AppearanceSettingsCard final : public Card {
    Q_OBJECT
  public:
    explicit AppearanceSettingsCard(QWidget* parent = nullptr);

    QList<AccentSwatch*> swatches() const { return swatches_; }
    QPushButton* glassReset() const { return glassReset_; }
    SettingSlider* glassSlider() const { return glassSlider_; }
    QList<SettingSwitch*> switches() const { return switches_; }
    QLabel* gapValue() const { return gapValue_; }
    SettingSlider* gapSlider() const { return gapSlider_; }
    GapPreview* gapPreview() const { return preview_; }

  private:
    void syncLook();
    void syncGap(bool animated);

    QList<AccentSwatch*> swatches_;
    QPushButton* glassReset_;
    SettingSlider* glassSlider_;
    QList<SettingSwitch*> switches_;
    QLabel* gapValue_;
    SettingSlider* gapSlider_;
    GapPreview* preview_;
};

}  // namespace ordivo
