/*
 * Shows the coach's planning state and sends the user's input back to it. The state itself lives
 * in the controller: its change signals lead to sync(), which rebuilds the body and adjusts
 * header, field and hint. Return in the field goes to submit(), which starts a ready plan or
 * proposes the text, and the step buttons store a changed plan through setPlanning(). The field is
 * built once, outside the rebuilt body, so what is being typed survives a rebuild. Only the sent
 * draft and a pending return of the focus are remembered here.
 */
#include "focus/focus_planner_view.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimeZone>

#include "focus/focus_panels.h"
#include "focus/focus_parts.h"
#include "focus/focus_week_card.h"
#include "focus/rambel.h"
#include "style/glass_button.h"
#include "style/inline_markdown.h"
#include "style/key_caps.h"
#include "style/theme.h"

namespace ordivo {

using Kind = FocusController::Planning::Kind;

namespace FocusMarkdown {

QString render(const QString& text) {
    return InlineMarkdown::html(text);
}

}  // namespace FocusMarkdown

FocusPlannerView::FocusPlannerView(FocusController& coach, QWidget* parent)
    : QWidget(parent), coach_(coach) {
    auto* layout = FocusParts::column(this, 14);
    header_ = new RambelHeader(mood(coach_.planning()), tr("Foco · un bloque, una tarea"),
                               [this] { coach_.closeMain(); });
    layout->addWidget(header_);
    body_ = FocusParts::section(layout, 14);
    auto* well = new FocusParts::Field(QString());
    fieldWell_ = well;
    field_ = well->edit();
    connect(field_, &QLineEdit::returnPressed, this, &FocusPlannerView::submit);
    layout->addWidget(well);
    layout->addWidget(footer());
    connect(&coach_, &FocusController::planningChanged, this, &FocusPlannerView::sync);
    // The history matters because the asking state shows the week card made from it.
    connect(&coach_, &FocusController::historyChanged, this, &FocusPlannerView::sync);
    // Comes last, since it uses the header, body, field and hint made above.
    sync();
}

// There is no default case, so a compiler can point out a kind added later. A question and a
// failure share the mood after the switch.
QString FocusPlannerView::mood(const FocusController::Planning& planning) {
    switch (planning.kind) {
        case Kind::asking:
            return QStringLiteral("idea");
        case Kind::thinking:
            return QStringLiteral("thinking");
        case Kind::ready:
            return QStringLiteral("focus");
        case Kind::question:
        case Kind::failed:
            break;
    }
    return QStringLiteral("suspicious");
}

QString FocusPlannerView::placeholder(const FocusController::Planning& planning) {
    if (planning.kind == Kind::ready) return tr("¿Algo que cambiar? (↩ vacío arranca)");
    if (planning.kind == Kind::question) return tr("Tu respuesta");
    return tr("Ej: terminar la propuesta de Almacenes Rivera, 45 min");
}

// Held to 5...120, so steps are not always 5 long: 118 + 5 gives 120, stepping back from there
// gives 115, and 7 - 5 gives 5.
int FocusPlannerView::stepped(int minutes, int delta) {
    return std::clamp(minutes + delta, FocusPlan::kMinMinutes, FocusPlan::kMaxMinutes);
}

void FocusPlannerView::step(int delta) {
    const FocusController::Planning& planning = coach_.planning();
    if (planning.kind != Kind::ready) return;
    // A copy, because `planning` refers to the controller's state, which setPlanning() is about to
    // replace.
    FocusPlan plan = planning.plan;
    plan.minutes = stepped(plan.minutes, delta);
    coach_.setPlanning(FocusController::Planning::ready(plan));
}

// With a plan ready, an empty field starts it, while a text such as "mejor 30 min" is proposed as
// a correction. In the other states the draft goes to propose() even when blank.
void FocusPlannerView::submit() {
    const QString draft = field_->text();
    if (coach_.planning().kind == Kind::ready) {
        // Only spaces and tabs count as empty here: a line break is text.
        static const QRegularExpression blanks(QStringLiteral("^[ \\t]*$"));
        if (blanks.match(draft).hasMatch()) {
            coach_.start();
            return;
        }
    }
    coach_.propose(draft);
    // Checked after propose(): thinking means an answer is pending, and the draft is kept so that
    // syncField() can put it back should the planning fail.
    if (coach_.planning().kind == Kind::thinking) sent_ = draft;
    field_->clear();
}

// The view is built before a panel holds it, so the field asks for the keyboard once it is shown.
void FocusPlannerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    field_->setFocus();
}

void FocusPlannerView::sync() {
    const FocusController::Planning& planning = coach_.planning();
    header_->setMood(mood(planning));
    // The body is rebuilt from the state each time, so its widgets must not hold anything that has
    // to survive a change.
    FocusParts::clear(body_);
    switch (planning.kind) {
        case Kind::asking:
            body_->addWidget(new RambelSays(
                tr("¿En qué te encierras ahora? Dime la tarea y, si quieres, cuánto tiempo.")));
            if (!coach_.history().isEmpty()) {
                body_->addWidget(new FocusWeekCardView(coach_.history(), coach_.now()));
            }
            break;
        case Kind::thinking: {
            auto* row = new QWidget;
            auto* layout = FocusParts::row(row, 8);
            // The spinner needs no stopping: the next rebuild deletes it together with its
            // animation.
            layout->addWidget(new FocusParts::Spinner, 0, Qt::AlignVCenter);
            layout->addWidget(
                focusLabel(tr("Armando el plan…"), 13, QFont::Normal, Theme::Ink::secondary()));
            layout->addStretch();
            body_->addWidget(row);
            break;
        }
        case Kind::ready:
            if (!planning.plan.says.isEmpty()) body_->addWidget(new RambelSays(planning.plan.says));
            body_->addWidget(planCard(planning.plan));
            break;
        case Kind::question:
            body_->addWidget(new RambelSays(planning.text));
            break;
        case Kind::failed: {
            auto* message = new QLabel(FocusMarkdown::render(planning.text));
            // The text was rendered to HTML above; setting the format spares QLabel from guessing
            // it by content.
            message->setTextFormat(Qt::RichText);
            message->setWordWrap(true);
            styleLabel(message, 13, QFont::Normal, Theme::warning());
            body_->addWidget(message);
            break;
        }
    }
    field_->setPlaceholderText(placeholder(planning));
    syncField(planning);
    if (hint_) {
        hint_->setText(planning.kind == Kind::ready ? tr("arrancar o corregir")
                                                    : tr("armar el plan"));
    }
}

// Follows one draft through a failed attempt: while thinking, the field is disabled and the view
// holds the keyboard; on failure the field is enabled, gets the draft back if empty, and takes the
// keyboard again.
void FocusPlannerView::syncField(const FocusController::Planning& planning) {
    const bool enabled = planning.kind != Kind::thinking;
    if (!enabled && window()->focusWidget() == field_) {
        // A disabled field hands the keyboard on to whatever follows it, or
        // to nothing: the view keeps it instead, so that Escape still
        // reaches the panel, and gives it back to the field afterwards.
        refocus_ = true;
        setFocus(Qt::OtherFocusReason);
    }
    // Done after the focus has moved, since disabling the focused field would make Qt pass the
    // keyboard on. Disabling the well also disables the edit inside it and dims its background.
    fieldWell_->setEnabled(enabled);
    // Only an empty field is filled, so that newer text is not overwritten.
    if (planning.kind == Kind::failed && field_->text().isEmpty()) field_->setText(sent_);
    // An answer has arrived, so a later failure must not bring this draft back.
    if (planning.kind == Kind::question || planning.kind == Kind::ready) sent_.clear();
    if (!enabled) return;
    QWidget* holder = window()->focusWidget();
    // The field takes the keyboard if it had it before thinking, or if the view or nobody holds
    // it. Another widget that has the focus keeps it.
    if (refocus_ || holder == this || !holder) field_->setFocus(Qt::OtherFocusReason);
    refocus_ = false;
}

namespace {

// Label and value are escaped because the line is rich text: a "<" in the model's words would
// otherwise be read as a tag. Passing the four values in one arg() call keeps a "%1" inside a
// value from being replaced in turn.
QWidget* detailLine(const QString& symbol, const QString& label, const QString& value) {
    auto* row = new QWidget;
    auto* layout = FocusParts::row(row, 8);
    layout->addWidget(FocusParts::symbolLabel(symbol, 11), 0, Qt::AlignTop);
    auto* text =
        new QLabel(QStringLiteral("<span style=\"color:%1\">%2: </span>"
                                  "<span style=\"color:%3\">%4</span>")
                       .arg(Theme::Ink::tertiary().name(QColor::HexArgb), label.toHtmlEscaped(),
                            Theme::Ink::secondary().name(QColor::HexArgb), value.toHtmlEscaped()));
    text->setTextFormat(Qt::RichText);
    text->setFont(Theme::font(12.5));
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    return row;
}

}  // namespace

QWidget* FocusPlannerView::planCard(const FocusPlan& plan) {
    auto* card = new FocusParts::Tile(12);
    auto* layout = FocusParts::column(card, 10);
    // column() has set the layout's margins to zero, so the tile's are moved into it. They are
    // read before the tile's own are cleared; kept on both, they would add up and double the
    // padding. With padding 12 the layout gets 12 on three sides and 24 below.
    layout->setContentsMargins(card->contentsMargins());
    card->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(focusLabel(plan.task, 15, QFont::DemiBold, Theme::Ink::primary(), true));
    layout->addWidget(detailLine(QStringLiteral("checkmark.seal"), tr("Terminado"), plan.done));
    layout->addWidget(detailLine(QStringLiteral("figure.walk"), tr("Primer paso"), plan.firstStep));

    auto* length = new QWidget;
    auto* lengthRow = FocusParts::row(length, 8);
    lengthRow->addWidget(FocusParts::symbolLabel(QStringLiteral("timer"), 11));
    auto* minus = new FocusParts::SymbolButton(QStringLiteral("minus"), 9, 22);
    // A planningChanged sent during the click rebuilds this card, clicked button included; clear()
    // deletes it only after the event, so the click can finish.
    connect(minus, &QAbstractButton::clicked, this, [this] { step(-5); });
    lengthRow->addWidget(minus);
    QLabel* minutes = focusLabel(QStringLiteral("%1 min").arg(plan.minutes), 13, QFont::DemiBold,
                                 Theme::Ink::primary());
    minutes->setObjectName(QStringLiteral("minutes"));
    lengthRow->addWidget(minutes);
    auto* plus = new FocusParts::SymbolButton(QStringLiteral("plus"), 9, 22);
    connect(plus, &QAbstractButton::clicked, this, [this] { step(5); });
    lengthRow->addWidget(plus);
    lengthRow->addStretch();
    layout->addWidget(length);

    if (!plan.apps.isEmpty()) {
        QLabel* apps = focusLabel(plan.apps.join(QStringLiteral(" · ")), 11.5, QFont::Normal,
                                  Theme::Ink::tertiary(), true);
        // Limits a long list of applications to the height of two lines.
        apps->setMaximumHeight(apps->fontMetrics().lineSpacing() * 2);
        layout->addWidget(apps);
    }
    auto* start =
        new GlassButton(GlassButtonStyle{true}, tr("Arrancar"), QStringLiteral("lock.fill"));
    start->setObjectName(QStringLiteral("start"));
    // The button gets a layout of its own just for the key cap: the stretch pushes it to the
    // right, 10 from the edge, and the label is aligned left to stay clear of it.
    auto* caps = FocusParts::row(start, 0);
    caps->setContentsMargins(0, 0, 10, 0);
    caps->addStretch();
    caps->addWidget(new KeyCaps({QStringLiteral("↩")}), 0, Qt::AlignVCenter);
    start->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    start->setLabelAlignment(Qt::AlignLeft);
    // Starts directly and not through submit(), which would propose a text left in the field
    // instead of starting.
    connect(start, &QAbstractButton::clicked, this, [this] { coach_.start(); });
    layout->addWidget(start);
    return card;
}

QWidget* FocusPlannerView::footer() {
    auto* row = new QWidget;
    auto* layout = FocusParts::row(row, 6);
    layout->addWidget(new KeyCaps({QStringLiteral("↩")}));
    // Made empty because its wording depends on the state: sync() fills it in, while the "esc"
    // caption stays the same.
    hint_ = focusLabel(QString(), 11, QFont::Normal, Theme::Ink::tertiary());
    layout->addWidget(hint_);
    layout->addSpacing(6);
    layout->addWidget(new KeyCaps({QStringLiteral("esc")}));
    layout->addWidget(focusLabel(tr("cerrar"), 11, QFont::Normal, Theme::Ink::tertiary()));
    layout->addStretch();
    return row;
}

}  // namespace ordivo
