/*
 * Presents the focus history as a card of four figures with a line on distractions, and as a menu
 * row that switches between an idle page and a running block. The card's static functions turn
 * records into text through FocusWeek, and its constructor lays that text out once, so a card does
 * not follow later changes. The menu row builds both pages up front instead, and sync() refills
 * them whenever the controller or the application state signals a change.
 */
#include "focus/focus_week_card.h"

#include <QBoxLayout>
#include <QLabel>
#include <algorithm>

#include "app/app_state.h"
#include "focus/focus_controller.h"
#include "focus/focus_format.h"
#include "focus/focus_parts.h"
#include "focus/focus_week.h"
#include "focus/rambel.h"
#include "style/glass_button.h"
#include "style/key_caps.h"
#include "style/theme.h"

namespace ordivo {

namespace {

// Held at zero, so that 25 minutes with 30 off count as 0 and not as -5.
int realFocus(const FocusWeek& week) {
    return std::max(0, week.minutes - week.offMinutes);
}

// Detours per hour over the whole block time, off minutes included: 3 detours in 90 minutes give 3
// * 60.0 / 90 = 2. A week without minutes has rate 0, which avoids the division by zero.
double rate(const FocusWeek& week) {
    return week.minutes == 0 ? 0.0 : week.detours * 60.0 / week.minutes;
}

// A green that reads on the dark glass.
QColor good() {
    return QColor(88, 214, 120);
}

QWidget* statView(const FocusWeekCardView::Stat& stat) {
    auto* column = new QWidget;
    auto* layout = FocusParts::column(column, 2);
    QLabel* value = focusLabel(stat.value, 17, QFont::Bold, Theme::Ink::primary());
    layout->addWidget(value);
    layout->addWidget(focusLabel(stat.label, 10.5, QFont::Normal, Theme::Ink::tertiary(), true));
    // The colour follows the stat's own verdict, not the sign of the change, because for detours a
    // negative change is the good one.
    if (stat.change) {
        layout->addWidget(
            focusLabel(*stat.change, 10.5, QFont::DemiBold, stat.good ? good() : Theme::warning()));
    }
    // Takes the spare height, so that a column without a change line keeps its texts together at
    // the top.
    layout->addStretch();
    return column;
}

}  // namespace

// The order of the returned list is the order of the columns in the card. A change is filled in
// only where last week offers something to compare with; the finished blocks and the streak carry
// none.
QList<FocusWeekCardView::Stat> FocusWeekCardView::stats(const QList<FocusRecord>& records,
                                                        const QDateTime& now,
                                                        const QTimeZone& zone) {
    const FocusWeek::Comparison weeks = FocusWeek::compare(records, now, zone);
    const FocusWeek& week = weeks.thisWeek;
    const FocusWeek& last = weeks.lastWeek;
    Stat focus{FocusWeekCard::duration(realFocus(week)), tr("de foco real"), {}, true};
    if (last.blocks > 0) {
        const int delta = realFocus(week) - realFocus(last);
        // The sign is written separately and the duration formatted from the absolute difference:
        // 90 minutes after 120 show U+2212 followed by the duration of 30. An unchanged week shows
        // a plus and counts as good.
        focus.change = (delta >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) +
                       FocusWeekCard::duration(std::abs(delta));
        focus.good = delta >= 0;
    }
    const Stat done{
        QStringLiteral("%1 de %2").arg(week.done).arg(week.blocks), tr("terminados"), {}, true};
    Stat detours{FocusWeekCard::decimal(rate(week), false), tr("desvíos por hora"), {}, true};
    // Tests the minutes, not the blocks as above: rate() answers 0 for a week without minutes, and
    // against that made-up 0 every detour of this week would look like a decline.
    if (last.minutes != 0) {
        detours.change = FocusWeekCard::decimal(rate(week) - rate(last), true);
        // Fewer detours are better, so the comparison runs the other way round than for focus: 2
        // per hour after 3 is good, and so is an equal rate.
        detours.good = rate(last) >= rate(week);
    }
    // The streak gets the full list of records, so it can run longer than the two weeks compared
    // above.
    const int streak = FocusWeek::streak(records, now, zone);
    const Stat days{
        QString::number(streak), streak == 1 ? tr("día seguido") : tr("días seguidos"), {}, true};
    return {focus, done, detours, days};
}

QString FocusWeekCardView::pulls(const QList<FocusRecord>& records, const QDateTime& now,
                                 const QTimeZone& zone) {
    const FocusWeek week = FocusWeek::compare(records, now, zone).thisWeek;
    if (week.top.isEmpty()) return {};
    QStringList parts;
    for (const FocusWeek::Tally& tally : week.top) {
        parts.append(tally.name + QLatin1Char(' ') + QString::number(tally.count));
    }
    return tr("Lo que más te saca: ") + parts.join(QStringLiteral(" · "));
}

FocusWeekCardView::FocusWeekCardView(const QList<FocusRecord>& records, const QDateTime& now,
                                     QWidget* parent)
    : QWidget(parent) {
    auto* outer = FocusParts::column(this, 0);
    auto* tile = new FocusParts::Tile(12);
    outer->addWidget(tile);
    auto* layout = FocusParts::column(tile, 10);
    // A widget's own margins and those of its layout add up. The tile's margins are therefore
    // moved to the layout: read first, then cleared on the tile. Clearing them first would lose
    // them.
    layout->setContentsMargins(tile->contentsMargins());
    tile->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(focusLabel(tr("Tu semana"), 12, QFont::DemiBold, Theme::Ink::tertiary()));
    auto* figures = new QWidget;
    auto* row = FocusParts::row(figures, 8);
    for (const Stat& stat : stats(records, now)) row->addWidget(statView(stat), 1, Qt::AlignTop);
    layout->addWidget(figures);
    const QString line = pulls(records, now);
    if (!line.isEmpty()) {
        QLabel* label = focusLabel(line, 11.5, QFont::Normal, Theme::Ink::secondary(), true);
        // Limits the wrapped text to the height of two lines, so that long distraction names
        // cannot stretch the card.
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2);
        layout->addWidget(label);
    }
}

QString FocusMenuRow::summary(const QList<FocusRecord>& records, const QDateTime& now,
                              const QTimeZone& zone) {
    const FocusWeek week = FocusWeek::compare(records, now, zone).thisWeek;
    if (week.blocks == 0) return {};
    return tr("Esta semana: %1 de foco · %2 de %3 terminados")
        .arg(FocusWeekCard::duration(realFocus(week)))
        .arg(week.done)
        .arg(week.blocks);
}

// The row keeps references to both objects and uses them on later signals and clicks, so they must
// outlive it.
FocusMenuRow::FocusMenuRow(AppState& state, FocusController& coach, QWidget* parent)
    : QWidget(parent), state_(state), coach_(coach) {
    // Only the page shown takes room in the menu panel.
    auto* layout = FocusParts::column(this, 0);
    // Both pages must exist before the first sync(), which writes to their labels and button
    // without a null check.
    idle_ = idle();
    running_ = running();
    layout->addWidget(idle_);
    layout->addWidget(running_);
    connect(&coach_, &FocusController::sessionChanged, this, &FocusMenuRow::sync);
    connect(&coach_, &FocusController::nowChanged, this, &FocusMenuRow::sync);
    connect(&coach_, &FocusController::historyChanged, this, &FocusMenuRow::sync);
    connect(&state_, &AppState::axTrustedChanged, this, &FocusMenuRow::sync);
    sync();
}

// Asks for the page's own hidden flag rather than isVisible(), which would be false for both pages
// while the panel around them is closed.
bool FocusMenuRow::showsBlock() const {
    return !running_->isHidden();
}

QWidget* FocusMenuRow::idle() {
    auto* page = new QWidget;
    auto* layout = FocusParts::column(page, 6);
    open_ = new GlassButton(GlassButtonStyle{false}, tr("Foco con Rambel"),
                            QStringLiteral("lock.fill"));
    // This layout sits on the button itself, which makes the key caps a child drawn over its right
    // end. The stretch before them pushes them there.
    auto* caps = FocusParts::row(open_, 0);
    caps->setContentsMargins(0, 0, 10, 0);
    caps->addStretch();
    caps->addWidget(new KeyCaps({QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("L")}), 0,
                    Qt::AlignVCenter);
    open_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The label stands at the left, the key caps at the right.
    open_->setLabelAlignment(Qt::AlignLeft);
    connect(open_, &QAbstractButton::clicked, this, [this] { coach_.toggle(); });
    layout->addWidget(open_);
    // Starts empty; sync() supplies the text and hides the label while there is no summary.
    summary_ = focusLabel(QString(), 11, QFont::Normal, Theme::Ink::tertiary());
    summary_->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(summary_);
    return page;
}

QWidget* FocusMenuRow::running() {
    auto* tile = new FocusParts::Tile(10);
    auto* layout = FocusParts::row(tile, 10);
    layout->setContentsMargins(tile->contentsMargins());
    tile->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new RambelFace(QStringLiteral("working"), 30), 0, Qt::AlignVCenter);
    auto* text = new QWidget;
    auto* lines = FocusParts::column(text, 1);
    auto* task = new FocusParts::ElidedLabel;
    styleLabel(task, 12.5, QFont::DemiBold, Theme::Ink::primary());
    task_ = task;
    lines->addWidget(task_);
    left_ = focusLabel(QString(), 11.5, QFont::Normal, Theme::Ink::tertiary());
    lines->addWidget(left_);
    layout->addWidget(text, 1, Qt::AlignVCenter);
    auto* end = new GlassButton(GlassButtonStyle{false}, tr("Terminar"));
    connect(end, &QAbstractButton::clicked, this, [this] { coach_.finish(); });
    layout->addWidget(end, 0, Qt::AlignVCenter);
    return tile;
}

// Rebuilds the shown state entirely from the controller and the application state, so it can run
// after any signal, in any order and repeatedly.
void FocusMenuRow::sync() {
    open_->setEnabled(state_.axTrusted());
    const QString week = summary(coach_.history(), coach_.now());
    summary_->setText(week);
    summary_->setVisible(!week.isEmpty());
    const std::optional<FocusController::Session>& block = coach_.session();
    // Both flags come from the same optional, so exactly one page is hidden at a time. Without a
    // block the running page keeps its last texts, unseen.
    idle_->setHidden(bool(block));
    running_->setHidden(!block);
    if (block) {
        task_->setFullText(block->plan.task);
        // A block without a remaining time is shown as having zero left.
        left_->setText(tr("Quedan ") + FocusFormat::clock(coach_.remaining().value_or(0)));
    }
}

}  // namespace ordivo
