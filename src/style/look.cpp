/*
 * Keeps the accent id and glass opacity in memory as a copy of the user defaults and tells views
 * when either moves. Changes arrive through the setters, which write to the store first, or
 * through the store's own signal, which leads to reload(). Both ways compare with the copy before
 * signalling, so an unchanged value causes no repaint.
 */
#include "style/look.h"

#include <QPointer>
#include <QWidget>

#include "platform/platform.h"

namespace ordivo {

namespace {

QColor rgb(double r, double g, double b) {
    return QColor::fromRgbF(float(r), float(g), float(b), 1.0f);
}

std::vector<Look::Entry> makePalettes() {
    return {
        {QStringLiteral("quentar"),
         QStringLiteral("Azul"),
         {rgb(0, 0.667, 1), rgb(0.184, 0.42, 1), rgb(0.55, 0.36, 0.98)}},
        {QStringLiteral("violet"),
         QStringLiteral("Violeta"),
         {rgb(0.8, 0.5, 1), rgb(0.56, 0.36, 0.98), rgb(0.95, 0.36, 0.74)}},
        {QStringLiteral("green"),
         QStringLiteral("Verde"),
         {rgb(0.35, 0.95, 0.72), rgb(0.1, 0.74, 0.48), rgb(0, 0.58, 0.68)}},
        {QStringLiteral("orange"),
         QStringLiteral("Naranja"),
         {rgb(1, 0.78, 0.32), rgb(1, 0.5, 0.16), rgb(0.94, 0.27, 0.36)}},
        {QStringLiteral("pink"),
         QStringLiteral("Rosa"),
         {rgb(1, 0.58, 0.78), rgb(0.94, 0.29, 0.56), rgb(0.62, 0.32, 0.96)}},
        {QStringLiteral("graphite"),
         QStringLiteral("Grafito"),
         {rgb(0.86, 0.89, 0.95), rgb(0.6, 0.64, 0.73), rgb(0.42, 0.45, 0.55)}},
    };
}

}  // namespace

Look& Look::shared() {
    // The Look is owned by its defaults, so QPointer turns null when they are destroyed; the
    // parent test catches a context switch while the old defaults still live.
    static QPointer<Look> instance;
    Defaults& defaults = Platform::current().defaults();
    if (!instance || instance->parent() != &defaults) {
        // The previous context's Look (if any) goes with its defaults.
        instance = new Look(defaults);
    }
    return *instance;
}

Look::Look(Defaults& defaults) : QObject(&defaults), defaults_(defaults) {
    accentID_ = storedAccentID(defaults_);
    glass_ = storedGlass(defaults_);
    // Another writer of the same store (a settings row, a defaults import)
    // is followed; the comparison in reload() keeps our own writes silent.
    connect(&defaults_, &Defaults::changed, this, &Look::reload);
}

const std::vector<Look::Entry>& Look::palettes() {
    static const std::vector<Entry> table = makePalettes();
    return table;
}

const Look::Palette& Look::palette(const QString& id) {
    const auto& table = palettes();
    for (const Entry& entry : table) {
        if (entry.id == id) return entry.palette;
    }
    // An id not in the table draws with the first palette, though accentID() goes on returning the
    // unknown id.
    return table.front().palette;
}

QString Look::storedAccentID(const Defaults& defaults) {
    return defaults.get(Keys::accent);
}

double Look::storedGlass(const Defaults& defaults) {
    return defaults.get(Keys::glassOpacity);
}

void Look::setAccentID(const QString& id) {
    // If the store signals during set(), reload() has already taken the value and notified, and
    // the comparison below prevents a second round; otherwise the signals go out from here.
    defaults_.set(Keys::accent, id);
    if (id == accentID_) return;
    accentID_ = id;
    Q_EMIT accentIDChanged();
    Q_EMIT changed();
}

void Look::setGlass(double glass) {
    defaults_.set(Keys::glassOpacity, glass);
    if (glass == glass_) return;
    glass_ = glass;
    Q_EMIT glassChanged();
    Q_EMIT changed();
}

void Look::reload() {
    const QString accent = storedAccentID(defaults_);
    const double glass = storedGlass(defaults_);
    const bool accentMoved = accent != accentID_;
    const bool glassMoved = glass != glass_;
    // Both copies are updated before the first signal, so a slot on accentIDChanged already reads
    // the new glass value.
    accentID_ = accent;
    glass_ = glass;
    if (accentMoved) Q_EMIT accentIDChanged();
    if (glassMoved) Q_EMIT glassChanged();
    if (accentMoved || glassMoved) Q_EMIT changed();
}

void Look::watch(QWidget* widget) {
    // QWidget::update is overloaded, so the version without arguments has to be picked explicitly.
    connect(this, &Look::changed, widget, qOverload<>(&QWidget::update));
}

}  // namespace ordivo
