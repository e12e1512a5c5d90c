/*
 * Builds the panel as one column of widgets and keeps it in step with the application state, the
 * updater and the stored settings. The constructor makes the widgets first, fills them through the
 * four sync functions, then connects the change signals to those same functions, so the first fill
 * and later changes take one path. What to show is decided in MenuPanelModel; the sync functions
 * hand its answers to the widgets. Clicks go back through the model or out through doneWithPanel.
 * A change of height comes up as a layout request, which event() turns into preferredSizeChanged.
 */
#include "menu/menu_panel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "focus/focus_week_card.h"
#include "menu/menu_panel_model.h"
#include "menu/menu_panel_parts.h"
#include "menu/update_card.h"
#include "menu/updater.h"
#include "menu/workspace_chips.h"
#include "platform/platform.h"
#include "style/backgrounds.h"
#include "style/glass_button.h"
#include "style/look.h"
#include "style/ordivo_icon.h"
#include "style/section_label.h"
#include "style/theme.h"

namespace ordivo {

namespace {
// Looked up at each use instead of kept. The connection to changed in the constructor, though,
// stays with the object returned at that moment.
Defaults& settings() {
    return Platform::current().defaults();
}
}  // namespace

MenuPanel::MenuPanel(AppState& state, std::function<void()> openSettings, QWidget* parent)
    : MenuPanel(state, state.updater(), std::move(openSettings), parent) {}

// The state and the updater are held by reference, so both must outlive the panel.
MenuPanel::MenuPanel(AppState& state, Updater& updater, std::function<void()> openSettings,
                     QWidget* parent)
    : QWidget(parent), state_(state), updater_(updater), openSettings_(std::move(openSettings)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(sectionSpacing);

    column->addWidget(makeHeader());
    // The card is wrapped so that it can slide in and out. syncTrust and syncUpdate drive the two
    // Reveals and do not touch the cards inside them.
    permission_ = new Reveal(new PermissionCard, this);
    column->addWidget(permission_);
    update_ = new Reveal(new UpdateCard(updater_), this);
    column->addWidget(update_);

    chips_ = new WorkspaceChips(state_, this);
    column->addWidget(makeSection(QStringLiteral("Espacios"), chips_));
    monitors_ = new MonitorsCard(this);
    column->addWidget(makeSection(QStringLiteral("Monitores"), monitors_));
    // The focus coach's row decides itself what it shows; opening the
    // coach is done with the menu, as arranging is.
    auto* focus = new FocusMenuRow(state_, state_.focus(), this);
    connect(focus->openButton(), &QAbstractButton::clicked, this, &MenuPanel::doneWithPanel);
    column->addWidget(focus);

    arrange_ = new ArrangeButton(this);
    // The mode is switched before the signal goes out, so whoever hears doneWithPanel finds the
    // state already in the edit mode.
    connect(arrange_, &QAbstractButton::clicked, this, [this] {
        MenuPanelModel::arrange(state_);
        Q_EMIT doneWithPanel();
    });
    column->addWidget(arrange_);
    column->addWidget(makeFooter());

    // The first fill comes after the whole column is built, because the sync functions use the
    // dot, the status label, the cards and the footer buttons without a null check. It is not
    // animated: a card that is not needed is gone at once instead of sliding away.
    syncTrust(false);
    syncUpdate(false);
    syncMonitors();
    syncToggles();
    // Passing `this` as the context ends the connection with the panel, so the lambda cannot run
    // on a destroyed one.
    connect(&state_, &AppState::axTrustedChanged, this, [this] { syncTrust(true); });
    connect(&updater_, &Updater::availableChanged, this, [this] { syncUpdate(true); });
    connect(&state_, &AppState::libraryChanged, this, &MenuPanel::syncMonitors);
    connect(&state_, &AppState::screensChanged, this, &MenuPanel::syncMonitors);
    connect(&settings(), &Defaults::changed, this, &MenuPanel::syncToggles);
    Look::shared().watch(this);
}

QWidget* MenuPanel::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new OrdivoIcon(52, header), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addStretch();
    // The label is made without a parent. It gets one when the column joins the header's row
    // below, which reparents the widgets of the nested layouts too.
    column->addWidget(makeLabel(QStringLiteral("Ordivo"), 20, QFont::Bold, Theme::Ink::primary()));
    auto* status = new QHBoxLayout;
    // The dot's glow spills past its 7 points: the text keeps 6 from the dot.
    status->setSpacing(6 - 4);
    dot_ = new StatusDot(header);
    status->addWidget(dot_, 0, Qt::AlignVCenter);
    // Empty until syncTrust writes the first status line.
    statusLabel_ = makeLabel(QString(), 12, QFont::Medium, Theme::Ink::secondary());
    status->addWidget(statusLabel_, 0, Qt::AlignVCenter);
    status->addStretch();
    // The dot's widget is 15 wide, 7 for the dot and 4 of glow on either side. Pulling the row 4
    // to the left lines the dot itself up with the title above.
    status->setContentsMargins(-4, 0, 0, 0);
    column->addLayout(status);
    column->addStretch();
    row->addLayout(column, 1);
    return header;
}

// Moves the content from the panel to the new section, which then owns it. The panel's own
// pointers to it, such as chips_ and monitors_, stay good as long as the section lives.
QWidget* MenuPanel::makeSection(const QString& title, QWidget* content) {
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SectionLabel(title, section));
    content->setParent(section);
    column->addWidget(content);
    return section;
}

QWidget* MenuPanel::makeFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    settings_ = new GlassButton({false}, QStringLiteral("Ajustes…"), QString(), footer);
    settings_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settings_, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a panel built without a callback skips it and
        // still reports that it is done.
        if (openSettings_) openSettings_();
        Q_EMIT doneWithPanel();
    });
    row->addWidget(settings_);
    row->addStretch();
    keySounds_ = new GlassButton({false}, QString(), QString(), footer);
    connect(keySounds_, &QAbstractButton::clicked, this, [this] {
        MenuPanelModel::flipKeySounds(settings());
        // Brings the symbol and help up to date within the click itself, without counting on the
        // settings' change signal.
        syncToggles();
    });
    row->addWidget(keySounds_);
    clipHistory_ = new GlassButton({false}, QString(), QString(), footer);
    connect(clipHistory_, &QAbstractButton::clicked, this, [this] {
        MenuPanelModel::flipClipHistory(settings());
        syncToggles();
    });
    row->addWidget(clipHistory_);
    quit_ = new GlassButton({false}, QStringLiteral("Salir"), QString(), footer);
    quit_->setShortcut(QKeySequence::Quit);
    connect(quit_, &QAbstractButton::clicked, this, [] { QCoreApplication::quit(); });
    row->addWidget(quit_);
    return footer;
}

// One flag drives four things that must agree. With trust false the dot takes the warning colour,
// the line names the missing window manager, the card comes in and the arrange button is disabled.
void MenuPanel::syncTrust(bool animated) {
    const bool trusted = state_.axTrusted();
    const MenuPanelModel::Status status = MenuPanelModel::status(trusted);
    dot_->setColor(status.dot, animated);
    statusLabel_->setText(status.text);
    permission_->setShown(MenuPanelModel::showsPermissionCard(trusted), animated);
    arrange_->setEnabled(MenuPanelModel::arrangeEnabled(trusted));
}

void MenuPanel::syncUpdate(bool animated) {
    update_->setShown(MenuPanelModel::showsUpdateCard(updater_), animated);
}

// Runs for library and screen changes alike; a signal that leaves the miniatures as they were
// costs little, since setMonitors returns early on an equal list.
void MenuPanel::syncMonitors() {
    monitors_->setMonitors(MenuPanelModel::monitors(state_.activeWorkspace(), state_.screens()));
}

void MenuPanel::syncToggles() {
    const auto apply = [](GlassButton* button, const MenuPanelModel::Toggle& toggle) {
        button->setSymbol(toggle.symbol);
        button->setToolTip(toggle.help);
    };
    apply(keySounds_, MenuPanelModel::keySoundsToggle(MenuPanelModel::keySounds(settings())));
    apply(clipHistory_, MenuPanelModel::clipHistoryToggle(MenuPanelModel::clipHistory(settings())));
}

QString MenuPanel::statusText() const {
    return statusLabel_->text();
}

// The cast holds because the constructor puts a PermissionCard into this Reveal; wrapping another
// widget there means changing this too.
PermissionCard* MenuPanel::permissionCard() const {
    return static_cast<PermissionCard*>(permission_->content());
}

// The layout leaves out hidden children, so a half-open Reveal adds its partial height and a
// closed one adds neither height nor spacing.
int MenuPanel::heightForWidth(int width) const {
    return layout()->totalHeightForWidth(width);
}

QSize MenuPanel::sizeHint() const {
    return QSize(panelWidth, heightForWidth(panelWidth));
}

bool MenuPanel::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Sent for every layout request, even when the height turns out the same, so a receiver should
    // compare sizes if that matters to it.
    if (event->type() == QEvent::LayoutRequest) Q_EMIT preferredSizeChanged();
    return handled;
}

void MenuPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // As a window of its own ("Vista previa") the frame's edges are the
    // window's: the glass fills it square.
    const bool own = isWindow();
    // The translucent attribute leaves no background, so a window of its own lays black under the
    // glass first.
    if (own) p.fillRect(rect(), Theme::black(1));
    BgGlass{Shape::roundedRect(own ? 0 : cornerRadius), Look::shared().palette().accent, false}
        .paint(p, QRectF(rect()));
}

}  // namespace ordivo
