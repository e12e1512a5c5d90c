/*
 * Turns the updater's state into one line of settings: version, status and a single button.
 * UpdateRowModel works out texts and flags without widgets, and UpdateRow draws them. Each change
 * signal of the updater leads to sync, which computes a whole new model, so the row keeps no
 * update state of its own. A click goes through the model too, which chooses between checking and
 * installing.
 */
#include "settings/update_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "style/glass_button.h"
#include "style/theme.h"

namespace ordivo {

using Kind = Updater::Phase::Kind;

QString UpdateRowModel::statusText(const std::optional<Updater::Release>& available,
                                   const Updater::Phase& phase,
                                   const std::optional<QDateTime>& lastCheck) {
    // Tested before the plain release below, which would otherwise hide the failure. A failed
    // phase without a known release falls through to the later rules. Both arguments are filled in
    // one pass, so a "%1" inside the reason stays as it is.
    if (available && phase.kind == Kind::failed) {
        return QStringLiteral("No se pudo instalar la %1: %2")
            .arg(available->version, phase.message);
    }
    if (available) return QStringLiteral("Hay una versión nueva: %1").arg(available->version);
    if (phase.kind == Kind::checking) return QStringLiteral("Buscando…");
    if (lastCheck) {
        // Hours and minutes as the locale writes them; some short formats
        // carry the seconds too.
        static const QRegularExpression seconds(QStringLiteral("[.:]?s{1,2}"));
        const QLocale locale;
        QString format = locale.timeFormat(QLocale::ShortFormat);
        // Takes the separator along with the seconds: "HH:mm:ss" becomes "HH:mm" and "h:mm:ss AP"
        // becomes "h:mm AP".
        format.remove(seconds);
        return QStringLiteral("Al día · revisado %1")
            .arg(locale.toString(lastCheck->toLocalTime().time(), format));
    }
    return QStringLiteral("Se revisa sola cada 6 horas");
}

UpdateRowModel UpdateRowModel::of(const std::optional<Updater::Release>& available,
                                  const Updater::Phase& phase,
                                  const std::optional<QDateTime>& lastCheck,
                                  const QString& running) {
    UpdateRowModel model;
    model.title = QStringLiteral("Versión %1").arg(running);
    model.status = statusText(available, phase, lastCheck);
    // The same condition as the first rule of statusText, so the warning ink appears exactly with
    // the failure text.
    model.failed = available && phase.kind == Kind::failed;
    const bool checking = phase.kind == Kind::checking;
    if (available) {
        model.buttonText = QStringLiteral("Actualizar");
        model.prominent = true;
        // Off during a check and during whatever else the updater counts as busy; the search
        // button below is off only during a check.
        model.buttonEnabled = !phase.busy() && !checking;
    } else {
        model.buttonText = QStringLiteral("Buscar");
        model.buttonEnabled = !checking;
    }
    return model;
}

UpdateRowModel UpdateRowModel::of(const Updater& updater) {
    return of(updater.available(), updater.phase(), updater.lastCheck(), Updater::current());
}

void UpdateRowModel::press(Updater& updater) {
    // Worked out again at the click instead of trusting the drawn button, since the updater may
    // have moved on.
    const UpdateRowModel model = of(updater);
    if (!model.buttonEnabled) return;
    if (updater.available()) {
        updater.install();
    } else {
        updater.check();
    }
}

namespace {

QLabel* text(qreal points, QFont::Weight weight, const QColor& ink) {
    auto* label = new QLabel;
    label->setFont(Theme::font(points, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink);
    label->setPalette(palette);
    // Plain text keeps a failure reason that contains markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

UpdateRow::UpdateRow(Updater& updater, QWidget* parent)
    : QWidget(parent),
      updater_(updater),
      title_(text(13, QFont::Medium, Theme::Ink::primary())),
      status_(text(11.5, QFont::Normal, Theme::Ink::tertiary())),
      button_(new GlassButton(GlassButtonStyle{false})) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(title_);
    // A failure's reason may be long: it wraps instead of widening the card.
    status_->setWordWrap(true);
    column->addWidget(status_);
    row->addLayout(column, 1);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    connect(button_, &QAbstractButton::clicked, this, [this] { UpdateRowModel::press(updater_); });
    connect(&updater_, &Updater::availableChanged, this, &UpdateRow::sync);
    connect(&updater_, &Updater::phaseChanged, this, &UpdateRow::sync);
    connect(&updater_, &Updater::lastCheckChanged, this, &UpdateRow::sync);
    // The signals report only later changes, so the first state is drawn by hand.
    sync();
}

QString UpdateRow::status() const {
    return status_->text();
}

// Sets each property every time, so nothing is left over from the state before, such as the
// warning ink after a failure.
void UpdateRow::sync() {
    const UpdateRowModel model = UpdateRowModel::of(updater_);
    title_->setText(model.title);
    status_->setText(model.status);
    QPalette ink = status_->palette();
    ink.setColor(QPalette::WindowText, model.failed ? Theme::warning() : Theme::Ink::tertiary());
    status_->setPalette(ink);
    button_->setText(model.buttonText);
    button_->setGlassStyle(GlassButtonStyle{model.prominent});
    button_->setEnabled(model.buttonEnabled);
}

}  // namespace ordivo
