#include "settings/settings_controls.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "style/backgrounds.h"
#include "style/field_style.h"
#include "style/look.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

SwitchTrack::SwitchTrack(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(trackWidth, trackHeight);
    Look::shared().watch(this);
}

void SwitchTrack::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.4);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = track.height() / 2;
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Look::shared().palette().accent);
    } else {
        p.setPen(QPen(Theme::white(0.16), 1));
        p.setBrush(Theme::white(0.12));
    }
    p.drawRoundedRect(track, r, r);
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::black(0.25));
    p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
    p.setBrush(Theme::white(0.96));
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

QLabel* makeWrappedLabel(const QString& text, qreal points, QFont::Weight weight,
                         const QColor& color, QWidget* parent) {
    QLabel* label = makeInkLabel(text, points, weight, color, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    // Lines start at the top: extra room the layout gives lies below them.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

SettingSwitch::SettingSwitch(const QString& title, const QString& caption,
                             std::function<void(bool)> onChange, QWidget* parent)
    : QWidget(parent),
      title_(makeWrappedLabel(title, 13, QFont::Medium, Theme::Ink::primary(), this)),
      caption_(makeWrappedLabel(caption, 11.5, QFont::Normal, Theme::Ink::tertiary(), this)),
      track_(new SwitchTrack(this)),
      onChange_(std::move(onChange)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* label = new QVBoxLayout;
    label->setSpacing(2);
    label->addWidget(title_);
    label->addWidget(caption_);
    // Room the column is given beyond its text goes below the caption.
    label->addStretch(1);
    caption_->setVisible(!caption.isEmpty());
    row->addLayout(label, 1);
    row->addWidget(track_, 0, Qt::AlignVCenter);
    // The owner stores the value and sets what it then reads back.
    connect(track_, &QAbstractButton::clicked, this, [this](bool checked) {
        if (onChange_) onChange_(checked);
    });
}

bool SettingSwitch::isOn() const {
    return track_->isChecked();
}

void SettingSwitch::setOn(bool on) {
    track_->setChecked(on);
}

void SettingSwitch::setCaption(const QString& caption) {
    caption_->setText(caption);
    caption_->setVisible(!caption.isEmpty());
}

QString SettingSwitch::title() const {
    return title_->text();
}

QString SettingSwitch::caption() const {
    return caption_->text();
}

void SettingSwitch::click() {
    if (track_->isEnabled()) track_->click();
}

PlainSymbolButton::PlainSymbolButton(const QString& symbol, qreal points, const QColor& color,
                                     int side, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), points_(points), color_(color), side_(side) {
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void PlainSymbolButton::setSymbol(const QString& symbol, const QColor& color) {
    symbol_ = symbol;
    color_ = color;
    update();
}

QSize PlainSymbolButton::sizeHint() const {
    return QSize(side_, side_);
}

void PlainSymbolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.6);
    Symbols::paint(p, QRectF(rect()), symbol_, points_, color_);
}

WellField::WellField(const QString& placeholder, qreal points, QFont::Weight weight, qreal radius,
                     int height, int horizontalPadding, QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), radius_(radius) {
    edit_->setPlaceholderText(placeholder);
    edit_->setFrame(false);
    edit_->setFont(Theme::font(points, weight));
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    applyFieldInk(edit_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    layout->addWidget(edit_);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WellField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BgWell{radius_}.paint(p, QRectF(rect()));
}

}  // namespace ordivo
