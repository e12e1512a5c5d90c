/*
 * Builds a settings row from a title, an optional caption and a switch it paints itself. What the
 * user flips and what the code sets travel apart: flips go from the button's `clicked` to
 * `toggled`, while setOn changes the button without a report. bind relies on this to join the row
 * to one stored key, writing flips and showing changes without the two feeding each other.
 */
#include "settings/setting_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "platform/platform.h"
#include "settings/settings_controls.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

namespace {

// The label has no parent yet; the column layout of TwoLineLabel hands it over.
QLabel* line(const QString& text, qreal points, QFont::Weight weight, const QColor& ink) {
    auto* label = new QLabel(text);
    label->setFont(Theme::font(points, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink);
    label->setPalette(palette);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

TwoLineLabel::TwoLineLabel(const QString& title, const QString& caption, QWidget* parent)
    : QWidget(parent),
      title_(line(title, titlePoints, QFont::Medium, Theme::Ink::primary())),
      caption_(line(caption, captionPoints, QFont::Normal, Theme::Ink::tertiary())) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    title_->setWordWrap(true);
    caption_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(caption_);
    // An empty caption still has its label, only hidden, so setCaption can bring it back later.
    // While hidden it takes neither height nor the spacing of 2.
    caption_->setVisible(!caption.isEmpty());
    // Minimum lets the label grow in height but not shrink below what its text asks for.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

QString TwoLineLabel::title() const {
    return title_->text();
}

QString TwoLineLabel::caption() const {
    return caption_->text();
}

void TwoLineLabel::setCaption(const QString& caption) {
    caption_->setText(caption);
    caption_->setVisible(!caption.isEmpty());
}

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(trackWidth, trackHeight);
    // Reached with Tab and toggled with Space; a click leaves the keyboard
    // where it was.
    setFocusPolicy(Qt::TabFocus);
    Look::shared().watch(this);
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Holds for everything painted after it, so track and knob fade together.
    if (!isEnabled()) p.setOpacity(0.4);
    // Half a pixel in on each side, so the one-pixel outline of the off state falls wholly inside
    // the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Look::shared().palette().accent);
    } else {
        p.setPen(QPen(Theme::white(0.14), 1));
        p.setBrush(Theme::white(0.12));
    }
    p.drawRoundedRect(track, radius, radius);
    const qreal inset = 2;
    const qreal knob = track.height() - 2 * inset;
    // The 38 by 22 widget leaves a track of 37 by 21 and a knob of 17. Its left edge is at 0.5 + 2
    // = 2.5 when off and at 37.5 - 2 - 17 = 18.5 when on.
    const qreal x = isChecked() ? track.right() - inset - knob : track.left() + inset;
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::black(0.25));
    p.drawEllipse(QRectF(x, track.top() + inset + 0.8, knob, knob));
    p.setBrush(QColor(Qt::white));
    p.drawEllipse(QRectF(x, track.top() + inset, knob, knob));
    if (hasFocus()) paintFocusRing(p, QRectF(rect()), radius);
}

SettingSwitch::SettingSwitch(const QString& title, const QString& caption, QWidget* parent)
    : QWidget(parent), label_(new TwoLineLabel(title, caption)), button_(new SwitchButton) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(label_, 1);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    // The button carries no text, so a screen reader needs the title as its name.
    button_->setAccessibleName(title);
    // QAbstractButton's own `toggled` would also fire for setChecked and report every setOn as a
    // flip.
    connect(button_, &QAbstractButton::clicked, this, [this](bool on) { Q_EMIT toggled(on); });
}

SettingSwitch::SettingSwitch(const QString& title, const QString& caption,
                             std::function<void(bool)> onChange, QWidget* parent)
    : SettingSwitch(title, caption, parent) {
    // With `this` as context, the connection ends with the switch.
    connect(this, &SettingSwitch::toggled, this, std::move(onChange));
}

void SettingSwitch::click() {
    if (button_->isEnabled()) button_->click();
}

bool SettingSwitch::isOn() const {
    return button_->isChecked();
}

void SettingSwitch::setOn(bool on) {
    button_->setChecked(on);
}

// The stored value is shown before anything is connected. Each call adds connections and removes
// none, so bind a switch once: a second key would have every flip stored under both.
void SettingSwitch::bind(const DefaultsKey<bool>& key) {
    Defaults& defaults = Platform::current().defaults();
    setOn(defaults.get(key));
    connect(this, &SettingSwitch::toggled, this,
            [key](bool on) { Platform::current().defaults().set(key, on); });
    // Every change of the defaults reads the key again, whichever key changed. After the user's
    // own flip this finds the value already shown, and setOn does nothing.
    connect(&defaults, &Defaults::changed, this,
            [this, key] { setOn(Platform::current().defaults().get(key)); });
}

}  // namespace ordivo
