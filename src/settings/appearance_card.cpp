/*
 * Builds the appearance card: accent swatches, glass slider, switches, and a gap slider with a
 * live preview. The accent and glass controls write to Look, the gap slider to Defaults; syncLook
 * and syncGap then read the stored values back into the widgets. The constructor connects those
 * two to the change signals and runs each once, so the first display and later updates take the
 * same path. The number and text rules sit in AppearanceCardModel, apart from the widgets.
 */
#include "settings/appearance_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "app/defaults_keys.h"
#include "platform/platform.h"
#include "settings/setting_slider.h"
#include "settings/setting_switch.h"
#include "settings/settings_cards.h"
#include "style/backgrounds.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

namespace AppearanceCardModel {

// Selection is by id, so an accentID that matches no palette leaves every swatch unselected.
QList<Swatch> swatches(const QString& accentID) {
    QList<Swatch> out;
    for (const Look::Entry& entry : Look::palettes())
        out.append({entry.id, entry.name, entry.id == accentID});
    return out;
}

// The tolerance absorbs rounding in stored or dragged values: 0.0005 away from the default still
// counts as the default, 0.002 does not.
bool showsGlassReset(double glass) {
    return std::abs(glass - defaultGlass) > 0.001;
}

qint64 wholeGap(double gap) {
    // NaN and the infinities have no integer value, and casting them is undefined behaviour.
    if (!std::isfinite(gap)) return qint64(Keys::gap.fallback);
    // Far past any gap, and still a whole number the conversion can hold.
    constexpr double kFar = 1e15;
    // Drops the fraction toward zero, so 7.9 reads as 7 and -7.9 as -7. The clamp must come before
    // the cast, which is undefined for values outside qint64.
    return qint64(std::clamp(std::trunc(gap), -kFar, kFar));
}

QString gapLabel(double gap) {
    return QStringLiteral("%1 pt").arg(wholeGap(gap));
}

QString gapPreviewLabel(double gap) {
    return QStringLiteral("Vista previa con %1 puntos de separación").arg(wholeGap(gap));
}

double storedGap(const Defaults& defaults) {
    const double gap = defaults.get(Keys::gap);
    // Checked before the clamp because NaN compares false with both bounds, so std::clamp would
    // return it unchanged.
    if (!std::isfinite(gap)) return Keys::gap.fallback;
    return std::clamp(gap, gapMinimum, gapMaximum);
}

// Stores the value as given. The range is applied on reading, in storedGap.
void setGap(Defaults& defaults, double gap) {
    defaults.set(Keys::gap, gap);
}

// The order here is the order on the card; the constructor binds each switch to the key beside its
// title.
QList<SwitchRow> switchRows() {
    return {{QStringLiteral("Borde en la ventana activa"), Keys::focusBorder},
            {QStringLiteral("Abrir el cajón apoyando el mouse en el borde"), Keys::drawerEdge},
            {QStringLiteral("Alt+Tab cambia de ventana"), Keys::altTab},
            {QStringLiteral("Anillo para convertir al arrastrar archivos"), Keys::convertRing}};
}

}  // namespace AppearanceCardModel

namespace {

using namespace AppearanceCardModel;

// "Como venía": a text-only button in the palette's glow colour.
class TextButton final : public QPushButton {
  public:
    TextButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
        setFont(Theme::font(12, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        Look::shared().watch(this);
    }
    // Measures the text alone plus 2 pixels on each side, leaving out the margins a style would
    // add to a push button.
    QSize sizeHint() const override {
        return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(4, 4);
    }

  protected:
    // Replaces the style's drawing entirely, so the pressed state has to be shown here, by fading
    // the ink. The palette is read at each paint, so a repaint is enough to pick up a new accent.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor ink = Look::shared().palette().glow;
        if (isDown()) ink = Theme::withOpacity(ink, 0.6);
        p.setPen(ink);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// A title and, at the far end, whatever the row needs.
QHBoxLayout* titledRow(const QString& title) {
    // The layout and its label have no parent yet. Qt takes them over once the caller adds the row
    // to the card.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(settingsLabel(title, 13, QFont::Medium, Theme::Ink::primary()), 0,
                   Qt::AlignVCenter);
    row->addStretch(1);
    return row;
}

// Needed ahead of std::max(0.0, x), which would let infinity through and turn NaN into 0 instead
// of the fallback.
double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

}  // namespace

AccentSwatch::AccentSwatch(const Swatch& swatch, QWidget* parent)
    : QAbstractButton(parent), id_(swatch.id) {
    // The swatches are in no exclusive button group, so checking one does not uncheck another.
    // syncLook sets the marks to match the accent in use.
    setCheckable(true);
    setChecked(swatch.selected);
    setToolTip(swatch.name);
    setAccessibleName(swatch.name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(side, side);
}

void AccentSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Looked up by this swatch's own id, so it shows the colour it offers and not the current
    // accent.
    const Look::Palette& palette = Look::palette(id_);
    const QRectF outer(rect());
    const QRectF circle = outer.adjusted(2, 2, -2, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::accentGradient(circle, palette));
    p.drawEllipse(circle);
    const bool selected = isChecked();
    // Both borders lie inside their circles.
    const qreal inner = selected ? 2 : 1;
    p.setPen(QPen(Theme::white(selected ? 0.95 : 0.18), inner));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so a border of width 2 is pulled in by 1 to put its outer edge
    // on the circle.
    p.drawEllipse(circle.adjusted(inner / 2, inner / 2, -inner / 2, -inner / 2));
    // The keyboard's mark is white, where the chosen one's is the accent.
    if (selected || hasFocus()) {
        p.setPen(
            QPen(hasFocus() ? Theme::white(0.9) : Theme::withOpacity(palette.accent, 0.6), 1.5));
        // The ring is 1.5 wide and ends at the widget's edge. The circle starts 2 in, which leaves
        // half a pixel between them.
        p.drawEllipse(outer.adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

GapPreview::GapPreview(double gap, QWidget* parent)
    : QWidget(parent),
      gap_(this, std::max(0.0, finiteOr(gap, Keys::gap.fallback)), [this] { update(); }) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(gapPreviewLabel(gap));
    Look::shared().watch(this);
}

void GapPreview::setGap(double gap, bool animated) {
    // The spoken label follows the requested gap, even where the drawing below stops at 0.
    setAccessibleName(gapPreviewLabel(gap));
    // A gap below 0 would overlap the tiles: the preview stops at touching.
    const double shown = std::max(0.0, finiteOr(gap, Keys::gap.fallback));
    if (animated) {
        gap_.animateTo(shown, Theme::Motion::snappy());
    } else {
        gap_.jumpTo(shown);
        update();
    }
}

// Draws the gap at a third of its size, both around the tiles and between them. For 200 by 100 and
// a gap of 12, s is 4: the left tile is 94 by 92 at (4, 4), and the right ones are 94 by 44 at
// (102, 4) and (102, 52).
QList<QRectF> GapPreview::tiles(const QSizeF& size, double gap) {
    const qreal s = gap / 3;
    const QRectF inner = QRectF(QPointF(0, 0), size).adjusted(s, s, -s, -s);
    // When the spacing exceeds the room available, the size stops at 0 instead of going negative.
    const qreal half = std::max<qreal>(0, (inner.width() - s) / 2);
    const qreal stacked = std::max<qreal>(0, (inner.height() - s) / 2);
    const QRectF left(inner.left(), inner.top(), half, inner.height());
    const qreal right = inner.left() + half + s;
    return {left, QRectF(right, inner.top(), half, stacked),
            QRectF(right, inner.top() + stacked + s, half, stacked)};
}

void GapPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    BgWell{12}.paint(p, r, [&] {
        // The tiles are laid out from (0, 0), where rect() also starts, so they need no offset.
        // gap_.value() is read at each paint, which is what makes an animated change visible.
        const QList<QRectF> shown = tiles(r.size(), gap_.value());
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::accentGradient(shown[0]));
        p.drawRoundedRect(shown[0], 7, 7);
        p.setBrush(Theme::white(0.14));
        p.drawRoundedRect(shown[1], 7, 7);
        p.drawRoundedRect(shown[2], 7, 7);
    });
}

// The child widgets get this card as parent, so Qt deletes them with it. The preview starts from
// the stored gap, already limited to the slider's range.
AppearanceSettingsCard::AppearanceSettingsCard(QWidget* parent)
    : Card(QStringLiteral("Apariencia"), std::nullopt, parent),
      glassReset_(new TextButton(QStringLiteral("Como venía"), this)),
      glassSlider_(new SettingSlider(glassMinimum, glassMaximum, 0, this)),
      gapValue_(settingsLabel(QString(), 12, QFont::DemiBold, Theme::Ink::secondary(), this)),
      gapSlider_(new SettingSlider(gapMinimum, gapMaximum, gapStep, this)),
      preview_(new GapPreview(storedGap(Platform::current().defaults()), this)) {
    Look& look = Look::shared();
    Defaults& defaults = Platform::current().defaults();

    QHBoxLayout* accent = titledRow(QStringLiteral("Color de acento"));
    auto* samples = new QHBoxLayout;
    samples->setSpacing(8);
    for (const Swatch& swatch : AppearanceCardModel::swatches(look.accentID())) {
        auto* button = new AccentSwatch(swatch, this);
        samples->addWidget(button, 0, Qt::AlignVCenter);
        swatches_.append(button);
        // Copied for the lambda, since `swatch` refers to an element of a temporary list that is
        // gone after the loop.
        const QString id = swatch.id;
        // A click on the chosen one keeps it chosen.
        connect(button, &QAbstractButton::clicked, this, [id] { Look::shared().setAccentID(id); });
    }
    accent->addLayout(samples);
    addRow(accent);

    QHBoxLayout* glass = titledRow(QStringLiteral("Cristal de los paneles"));
    glass->addWidget(glassReset_, 0, Qt::AlignVCenter);
    addRow(glass);
    // Only Look is changed here. The slider and this button's visibility follow in syncLook.
    connect(glassReset_, &QAbstractButton::clicked, this,
            [] { Look::shared().setGlass(defaultGlass); });

    auto* glassRow = new QHBoxLayout;
    glassRow->setSpacing(10);
    glassRow->addWidget(
        settingsLabel(QStringLiteral("Transparente"), 11.5, QFont::Normal, Theme::Ink::tertiary()));
    glassRow->addWidget(glassSlider_, 1);
    glassRow->addWidget(
        settingsLabel(QStringLiteral("Sólido"), 11.5, QFont::Normal, Theme::Ink::tertiary()));
    addRow(glassRow);
    connect(glassSlider_, &SettingSlider::moved, this,
            [](double value) { Look::shared().setGlass(value); });

    for (const SwitchRow& row : switchRows()) {
        auto* control = new SettingSwitch(row.title, QString(), this);
        control->bind(row.key);
        switches_.append(control);
        addRow(control);
    }

    QHBoxLayout* gap = titledRow(QStringLiteral("Separación entre casillas"));
    // The theme's face sets its figures at one width, so the label keeps
    // its size as the value changes.
    gap->addWidget(gapValue_, 0, Qt::AlignVCenter);
    addRow(gap);
    addRow(gapSlider_);
    addRow(preview_);
    // Stores first, then syncs: syncGap reads the gap back from Defaults, so the label and preview
    // show the stored value after limiting, not the raw slider position.
    connect(gapSlider_, &SettingSlider::moved, this, [this](double value) {
        setGap(Platform::current().defaults(), value);
        syncGap(true);
    });

    // Passing `this` as the receiver ends both connections when the card is destroyed, though Look
    // and Defaults live on.
    connect(&look, &Look::changed, this, &AppearanceSettingsCard::syncLook);
    connect(&defaults, &Defaults::changed, this, [this] { syncGap(true); });
    syncLook();
    // Not animated, so the preview opens at the stored gap instead of sliding to it.
    syncGap(false);
}

void AppearanceSettingsCard::syncLook() {
    const Look& look = Look::shared();
    const QList<Swatch> now = AppearanceCardModel::swatches(look.accentID());
    // Buttons and palettes are matched by position, so this relies on Look::palettes() keeping its
    // order. The double bound covers lists of different length.
    for (int i = 0; i < swatches_.size() && i < now.size(); ++i)
        swatches_[i]->setChecked(now[i].selected);
    glassReset_->setVisible(showsGlassReset(look.glass()));
    // While the user holds the handle, the slider is left alone, so that writing a value back
    // cannot pull it from under the pointer. syncGap does the same.
    if (!glassSlider_->isSliderDown()) glassSlider_->setValue(look.glass());
}

void AppearanceSettingsCard::syncGap(bool animated) {
    const double gap = storedGap(Platform::current().defaults());
    gapValue_->setText(gapLabel(gap));
    if (!gapSlider_->isSliderDown()) gapSlider_->setValue(gap);
    preview_->setGap(gap, animated);
}

QWidget* makeAppearanceCard(AppState& state, QWidget* parent) {
    (void)state;
    // The card works from Look and Platform and needs nothing from `state`. Without a parent, the
    // caller owns the returned widget.
    return new AppearanceSettingsCard(parent);
}

}  // namespace ordivo
