/*
 * Builds three panels over one focus controller: the running block, the nudge about a distraction,
 * and the check-in that closes a block. Each has a header that stays and a body that its sync
 * fills from the controller's state, or leaves empty when that state is absent. Buttons mostly
 * call the controller, whose signals lead back to sync. The status panel keeps its body and renews
 * two labels, while the other two clear theirs and build it again on each sync.
 */
#include "focus/focus_block_views.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

#include "focus/focus_format.h"
#include "focus/focus_parts.h"
#include "focus/rambel.h"
#include "platform/applications.h"
#include "platform/platform.h"
#include "style/glass_button.h"
#include "style/theme.h"

namespace ordivo {

namespace {

// The button has no parent yet; it gets one when the layout that holds it is put on a widget.
GlassButton* button(const QString& text, bool prominent, const QString& symbol = {}) {
    return new GlassButton(GlassButtonStyle{prominent}, text, symbol);
}

}  // namespace

// --- Status.

FocusStatusView::FocusStatusView(FocusController& coach, QWidget* parent)
    : QWidget(parent), coach_(coach) {
    auto* layout = FocusParts::column(this, 14);
    layout->addWidget(new RambelHeader(QStringLiteral("working"), tr("Foco en curso"),
                                       [this] { coach_.closeMain(); }));
    body_ = FocusParts::section(layout, 14);
    // One sync serves both signals, the changes of the block and the passing time, so it builds
    // the controls once and afterwards only sets texts.
    connect(&coach_, &FocusController::sessionChanged, this, &FocusStatusView::sync);
    connect(&coach_, &FocusController::nowChanged, this, &FocusStatusView::sync);
    sync();
}

QString FocusStatusView::detoursText(int detours) {
    // 0 has words of its own, 1 takes the singular and 2 gives "2 desvíos". The space before the
    // noun is part of the translated text, so a translation has to keep it.
    if (detours == 0) return tr("sin desvíos");
    return QString::number(detours) + (detours == 1 ? tr(" desvío") : tr(" desvíos"));
}

void FocusStatusView::build() {
    // Only to be called with a session present, as sync makes sure: the optional is dereferenced
    // unchecked.
    const FocusController::Session& block = *coach_.session();
    body_->addWidget(focusLabel(block.plan.task, 15, QFont::DemiBold, Theme::Ink::primary(), true));
    auto* row = new QWidget;
    auto* line = FocusParts::row(row, 10);
    // Both labels start empty, because sync sets their texts right after the build.
    clock_ = focusLabel(QString(), 34, QFont::Bold, Theme::Ink::primary());
    line->addWidget(clock_, 0, Qt::AlignBottom);
    detours_ = focusLabel(QString(), 12, QFont::Normal, Theme::Ink::tertiary());
    line->addWidget(detours_, 0, Qt::AlignBottom);
    // A box layout does not align baselines: both labels stand on the row's
    // bottom, and the smaller one is lifted by what its descent lacks.
    detours_->setContentsMargins(
        0, 0, 0, std::max(0, clock_->fontMetrics().descent() - detours_->fontMetrics().descent()));
    line->addStretch();
    body_->addWidget(row);
    if (!block.plan.firstStep.isEmpty()) {
        body_->addWidget(focusLabel(tr("Primer paso: ") + block.plan.firstStep, 12.5, QFont::Normal,
                                    Theme::Ink::secondary(), true));
    }
    GlassButton* keepOn = button(tr("Seguir"), true);
    connect(keepOn, &QAbstractButton::clicked, this, [this] { coach_.closeMain(); });
    GlassButton* end = button(tr("Terminar ahora"), false);
    connect(end, &QAbstractButton::clicked, this, [this] { coach_.finish(); });
    body_->addLayout(FocusParts::buttonRow({keepOn, end}));
    built_ = true;
}

void FocusStatusView::sync() {
    const std::optional<FocusController::Session>& block = coach_.session();
    if (!block) {
        // The body and built_ go together: the flag keeps the lines below from using clock_ and
        // detours_ after the body that held them was cleared.
        FocusParts::clear(body_);
        built_ = false;
        return;
    }
    // The task and the first step are read only in the build, so the body keeps those it was built
    // with until the session goes away.
    if (!built_) build();
    // Without a remaining time the clock is set as for 0 seconds.
    clock_->setText(FocusFormat::clock(coach_.remaining().value_or(0)));
    detours_->setText(detoursText(block->detours));
}

// --- Nudge.

FocusNudgeView::FocusNudgeView(FocusController& coach, QWidget* parent)
    : QWidget(parent), coach_(coach) {
    auto* layout = FocusParts::column(this, 12);
    header_ = new RambelHeader(QStringLiteral("suspicious"), QString(), {});
    // The task in full where it fits: the nudge is narrow.
    header_->setSubtitleLines(2);
    layout->addWidget(header_);
    body_ = FocusParts::section(layout, 12);
    // The block changes every second; the nudge's controls are rebuilt only
    // when the nudge itself changes, so that a pointer over them stays there.
    connect(&coach_, &FocusController::nudgeChanged, this, &FocusNudgeView::sync);
    connect(&coach_, &FocusController::sessionChanged, this, &FocusNudgeView::syncTask);
    sync();
}

void FocusNudgeView::hideStray() {
    const std::optional<FocusController::Nudge>& nudge = coach_.nudge();
    if (!nudge) return;
    Applications& apps = Platform::current().apps();
    // The application may have quit since the nudge appeared, so it is hidden only if its process
    // is still found; the return to the task follows either way. The pid is read before goBack,
    // because nudge refers to the controller's own state, which that call may change.
    if (apps.byPid(nudge->pid)) apps.hide(nudge->pid);
    coach_.goBack();
}

void FocusNudgeView::syncTask() {
    const std::optional<FocusController::Session>& block = coach_.session();
    header_->setSubtitle(block ? tr("Tu tarea: ") + block->plan.task : QString());
}

void FocusNudgeView::sync() {
    syncTask();
    // The old controls go before the check, so a nudge that has ended leaves an empty body.
    FocusParts::clear(body_);
    const std::optional<FocusController::Nudge>& nudge = coach_.nudge();
    if (!nudge) return;
    body_->addWidget(new RambelSays(nudge->line));
    GlassButton* back =
        button(tr("Volver a la tarea"), true, QStringLiteral("arrow.uturn.backward"));
    back->setObjectName(QStringLiteral("back"));
    back->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(back, &QAbstractButton::clicked, this, [this] { coach_.goBack(); });
    body_->addWidget(back);
    GlassButton* hide = button(tr("Esconderla"), false);
    hide->setToolTip(tr("Esconde %1 y vuelve a la tarea").arg(nudge->app));
    // The handler asks the controller for the nudge again on the click, so it hides the
    // application of the nudge current at that moment.
    connect(hide, &QAbstractButton::clicked, this, &FocusNudgeView::hideStray);
    GlassButton* allow = button(tr("Es de la tarea"), false);
    connect(allow, &QAbstractButton::clicked, this, [this] { coach_.allowDistraction(); });
    body_->addLayout(FocusParts::buttonRow({hide, allow}));
}

// --- Check-in.

FocusCheckInView::FocusCheckInView(FocusController& coach, QWidget* parent)
    : QWidget(parent), coach_(coach) {
    auto* layout = FocusParts::column(this, 14);
    layout->addWidget(new RambelHeader(QStringLiteral("celebrating"), tr("Se acabó el bloque"),
                                       [this] { coach_.closeMain(); }));
    body_ = FocusParts::section(layout, 14);
    connect(&coach_, &FocusController::checkInChanged, this, &FocusCheckInView::sync);
    sync();
}

QString FocusCheckInView::figures(double seconds, int offSeconds, int detours, int blocksToday) {
    const QString count =
        QString::number(detours) + (detours == 1 ? tr(" desvío") : tr(" desvíos"));
    // The number given counts the earlier blocks, and the one being closed comes after them: 0
    // reads as the first of the day, 2 gives "bloque 3 de hoy".
    const QString day =
        blocksToday == 0 ? tr("primer bloque de hoy") : tr("bloque %1 de hoy").arg(blocksToday + 1);
    // Each single arg fills the lowest marker left, so the calls have to follow the order of the
    // numbers; the last one fills %3 and %4 together.
    return QStringLiteral("%1 min · %2 min fuera · %3 · %4")
        .arg(FocusFormat::minutes(seconds))
        .arg(FocusFormat::minutes(offSeconds))
        .arg(count, day);
}

QString FocusCheckInView::question(const QString& task, int detours) {
    // The detours choose only the opening words. For the task informe with 0 detours the line is:
    // Bloque limpio. ¿Cómo quedó "informe"?
    return (detours == 0 ? tr("Bloque limpio. ¿Cómo quedó ") : tr("Listo. ¿Cómo quedó ")) +
           QLatin1Char('"') + task + QStringLiteral("\"?");
}

void FocusCheckInView::askWhy() {
    // Nothing is recorded yet: the body changes to the question about the cause, and saving or
    // declining there records the stuck result.
    askingWhy_ = true;
    sync();
}

void FocusCheckInView::saveWhy() {
    // While no field is shown why_ is null and the reason is left empty.
    coach_.record(FocusRecord::Result::stuck, why_ ? why_->text() : QString());
}

void FocusCheckInView::again() {
    if (!coach_.checkIn()) return;
    // A copy, because record may end the check-in that holds the plan.
    const FocusPlan plan = coach_.checkIn()->plan;
    // The closed block counts as progress without a further question. It is recorded first, while
    // the check-in is still there, and only then is the same plan set as ready and started.
    coach_.record(FocusRecord::Result::progress);
    coach_.setPlanning(FocusController::Planning::ready(plan));
    coach_.start();
}

void FocusCheckInView::sync() {
    FocusParts::clear(body_);
    // The field belonged to the body just cleared, so the pointer is dropped before anything can
    // read through it.
    why_ = nullptr;
    const std::optional<FocusController::Session>& block = coach_.checkIn();
    if (!block) return;
    body_->addWidget(new RambelSays(question(block->plan.task, block->detours)));
    // Which blocks count as today's is judged in the system's time zone.
    const int today =
        FocusHistory::today(coach_.history(), coach_.now(), QTimeZone::systemTimeZone());
    // The length runs from the block's start to the controller's time at this sync. Dividing by
    // 1000.0 keeps the fraction: 90500 milliseconds are 90.5 seconds.
    body_->addWidget(focusLabel(figures(block->started.msecsTo(coach_.now()) / 1000.0,
                                        block->offSeconds, block->detours, today),
                                12, QFont::Normal, Theme::Ink::tertiary(), true));
    // The body has two forms. Until askWhy has run it offers the results and returns early; after
    // that it shows the field for the reason instead.
    if (!askingWhy_) {
        GlassButton* done = button(tr("Terminé"), true);
        connect(done, &QAbstractButton::clicked, this,
                [this] { coach_.record(FocusRecord::Result::done); });
        GlassButton* progress = button(tr("Avancé"), false);
        connect(progress, &QAbstractButton::clicked, this,
                [this] { coach_.record(FocusRecord::Result::progress); });
        GlassButton* stuck = button(tr("No avancé"), false);
        connect(stuck, &QAbstractButton::clicked, this, &FocusCheckInView::askWhy);
        body_->addLayout(FocusParts::buttonRow({done, progress, stuck}));
        auto* same = new FocusParts::LinkButton(QStringLiteral("arrow.clockwise"),
                                                tr("Otro bloque igual"), 12);
        connect(same, &QAbstractButton::clicked, this, &FocusCheckInView::again);
        body_->addWidget(same, 0, Qt::AlignLeft);
        return;
    }
    body_->addWidget(
        new RambelSays(tr("Pasa. ¿Qué te frenó? Con eso armo mejor el próximo bloque.")));
    auto* field = new FocusParts::Field(tr("Ej: me faltaba info del cliente"));
    // The edit lies inside the field; the view borrows it so that saveWhy can read the text, until
    // the next sync.
    why_ = field->edit();
    // Return saves just as the button does.
    connect(why_, &QLineEdit::returnPressed, this, &FocusCheckInView::saveWhy);
    body_->addWidget(field);
    GlassButton* save = button(tr("Guardar"), true);
    connect(save, &QAbstractButton::clicked, this, &FocusCheckInView::saveWhy);
    GlassButton* skip = button(tr("Mejor no"), false);
    connect(skip, &QAbstractButton::clicked, this,
            [this] { coach_.record(FocusRecord::Result::stuck); });
    body_->addLayout(FocusParts::buttonRow({save, skip}));
    // Comes last, when the field already stands in the layout, so that typing can begin without a
    // click.
    why_->setFocus();
}

}  // namespace ordivo
