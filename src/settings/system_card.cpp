/*
 * Builds the settings card for the application-wide options and keeps its controls in step with
 * the stored values. The constructor adds the rows from top to bottom and then connects the
 * settings' change notice to syncSettings, which copies the store back into the widgets. Controls
 * write to Defaults or, for launch at login, to AppState, so the store and not the widget holds
 * the truth. The sync methods use widgets without null checks, so the row builders have to run
 * before the first sync.
 */
#include "settings/system_card.h"

#include <QActionGroup>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "agents/mcp_tools.h"
#include "agents/ordivo_mcp.h"
#include "app/app_state.h"
#include "app/defaults_keys.h"
#include "app/key_names.h"
#include "menu/key_sounds.h"
#include "menu/onboarding.h"
#include "platform/platform.h"
#include "settings/setting_slider.h"
#include "settings/setting_switch.h"
#include "settings/settings_cards.h"
#include "settings/update_row.h"
#include "style/field_style.h"
#include "style/glass_button.h"
#include "style/glass_menu.h"
#include "style/glass_segmented.h"
#include "style/look.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

// Fetched from the current platform on each call, so the card keeps no reference of its own to the
// store.
Defaults& defaults() {
    return Platform::current().defaults();
}

// The text stored as the block list; empty when nothing is stored.
QString storedBlockList() {
    // Reads the raw string instead of the typed setting, which would put the default list in its
    // place. The field can then stay empty and show that default as a placeholder.
    return defaults().readString(Keys::mcpBlocked.key()).valueOr(QString());
}

// The key sounds' volume as stored, kept to the slider's range: a value
// written by other means may be anything.
double storedVolume() {
    const double volume = defaults().get(Keys::keySoundVolume);
    // Has to come before the clamp: NaN compares false with both bounds and would pass through it
    // unchanged. An infinite value also takes the default here instead of landing on an end of the
    // range.
    if (!std::isfinite(volume)) return Keys::keySoundVolume.fallback;
    // A stored 0.0 becomes 0.05 and a stored 3.0 becomes 1.0.
    return std::clamp(volume, SystemCard::minVolume, 1.0);
}

// syncPermission gives this ink to both the mark and the badge text when windows can be arranged;
// otherwise both take the theme's warning colour.
const QColor kGreen = QColor::fromRgbF(0.30f, 0.85f, 0.45f);

// The layout belongs to the holder, which takes it as its own. A negative spacing leaves the
// style's default distance between items.
QHBoxLayout* bareRow(QWidget* holder, int spacing = -1) {
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0) line->setSpacing(spacing);
    return line;
}

QLabel* symbolLabel(const QString& name, qreal points, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Read once, when the label is made. Without a parent to ask, a ratio of 2 is assumed.
    const qreal ratio = parent ? parent->devicePixelRatioF() : 2.0;
    QImage image = Symbols::image(name, points, color, ratio);
    // Tells Qt that these are device pixels: an image 24 pixels wide at a ratio of 2 is laid out
    // 12 wide. The pixmap made from it keeps the ratio.
    image.setDevicePixelRatio(ratio);
    label->setPixmap(QPixmap::fromImage(image));
    return label;
}

}  // namespace

// The order of the addRow calls is the order of the rows on the card.
SystemCard::SystemCard(AppState& state, QWidget* parent)
    : Card(QStringLiteral("Sistema"), std::nullopt, parent), state_(state) {
    addRow(dockRow());
    addRow(launchSwitch());
    addRow(guideRow());

    openApps_ =
        new SettingSwitch(QStringLiteral("Abrir las apps del espacio por defecto al arrancar"),
                          SystemCardText::openAppsCaption(state_.library()));
    openApps_->bind(Keys::openAppsAtLaunch);
    // The caption names the default workspace, so it is built again on each library change. With
    // the card as context, the connection ends with it and the lambda cannot run on a destroyed
    // card.
    connect(&state_, &AppState::libraryChanged, this, [this] {
        openApps_->label()->setCaption(SystemCardText::openAppsCaption(state_.library()));
    });
    addRow(openApps_);

    instant_ = new SettingSwitch(
        QStringLiteral("Cambio de escritorio instantáneo"),
        QStringLiteral("Sin la animación del escritorio. Funciona con los atajos de tu gestor de "
                       "ventanas para ir al escritorio de al lado y deslizando tres dedos en el "
                       "touchpad."));
    instant_->bind(Keys::instantSpaces);
    addRow(instant_);

    keySounds_ = new SettingSwitch(
        QStringLiteral("Sonido de teclado mecánico"),
        QStringLiteral("Cada tecla que presionas suena como un teclado mecánico. No guarda lo que "
                       "escribes."));
    keySounds_->bind(Keys::keySounds);
    addRow(keySounds_);
    // Stands right under its switch, because syncSettings shows and hides it by the stored key
    // sounds setting.
    addRow(keySoundControls());

    addAgentRows();
    update_ = new UpdateRow(state_.updater());
    addRow(update_);
    addRow(permissionRow());

    // The rows that come and go with their switches follow at once, not a
    // turn later with the settings' change notice.
    for (SettingSwitch* s : {keySounds_, mcp_})
        connect(s, &SettingSwitch::toggled, this, &SystemCard::syncSettings);
    // This notice also follows the card's own writes, so syncSettings must be able to run again
    // without storing anything itself.
    connect(&defaults(), &Defaults::changed, this, &SystemCard::syncSettings);
    // The first fill: the builders leave the kit and the volume unset and do not decide whether
    // the dependent rows show.
    syncSettings();
}

// Not bound to a settings key like the other switches. It reads and writes through AppState, and
// after each write it is set again from what the state reports, so a refused change flips back.
SettingSwitch* SystemCard::launchSwitch() {
    launch_ = new SettingSwitch(QStringLiteral("Abrir Ordivo al iniciar sesión"));
    // Set before the connection below, so showing the initial value cannot reach setLaunchAtLogin.
    launch_->setOn(state_.launchAtLogin());
    connect(launch_, &SettingSwitch::toggled, this, [this](bool on) {
        state_.setLaunchAtLogin(on);
        // A refused registration leaves the flag where it was, unannounced.
        launch_->setOn(state_.launchAtLogin());
    });
    connect(&state_, &AppState::launchAtLoginChanged, this,
            [this] { launch_->setOn(state_.launchAtLogin()); });
    return launch_;
}

void SystemCard::addAgentRows() {
    mcp_ = new SettingSwitch(
        QStringLiteral("Servidor MCP para agentes"),
        QStringLiteral("Claude Code, Korvi o Rambel pueden ver tus ventanas, capturar una y leer "
                       "su texto. Solo desde este equipo y con la llave de abajo."));
    mcp_->bind(Keys::mcpServer);
    addRow(mcp_);
    // The details follow their switch directly; syncSettings hides them as one block while the
    // server is off.
    addRow(mcpDetails());

    // Both gesture names are made once, so the title and the explanation below use the same
    // wording.
    const QString point = KeyNames::caption(QStringLiteral("⌘⌥clic"));
    const QString ask = KeyNames::caption(QStringLiteral("⌘⌥⇧clic"));
    pointer_ = new SettingSwitch(
        QStringLiteral("Señalar con %1").arg(point),
        QStringLiteral("%1 sobre cualquier cosa se la muestra al agente de tu sesión (pídele que "
                       "mire lo que señalaste). %2 abre una burbuja para preguntarle algo suelto a "
                       "tu Claude Code.")
            .arg(point, ask));
    pointer_->bind(Keys::pointer);
    addRow(pointer_);
}

QWidget* SystemCard::dockRow() {
    auto* holder = new QWidget;
    QHBoxLayout* line = bareRow(holder);
    dockLabel_ = new TwoLineLabel(QStringLiteral("La barra inferior vive en"));
    line->addWidget(dockLabel_, 1);
    dockPicker_ = new GlassButton(GlassButtonStyle{false});
    dockMenu_ = new GlassMenu(this);
    dockGroup_ = new QActionGroup(dockMenu_);
    dockPicker_->setMenu(dockMenu_);
    line->addWidget(dockPicker_, 0, Qt::AlignVCenter);
    // The menu lists the monitors of the moment, so it is rebuilt whenever they change, not only
    // when the setting does.
    connect(&state_, &AppState::screensChanged, this, &SystemCard::syncDock);
    // Needs the label, the button, the menu and the group made above.
    syncDock();
    // Without a dock at the bottom there is nothing to keep on one monitor.
    holder->setVisible(Platform::current().input().hasBottomDock());
    dockRow_ = holder;
    return holder;
}

// Rebuilds the menu from the stored key and the current monitors, after a pick, a monitor change
// or a settings change. The caption depends only on the stored key, so it speaks of a fixed
// monitor even when that monitor is not listed.
void SystemCard::syncDock() {
    const QString stored = defaults().get(Keys::dockScreen);
    dockLabel_->setCaption(SystemCardText::dockCaption(stored));
    // Cleared actions leave the group as they go.
    dockMenu_->clear();
    // Stays on the button when the stored key matches none of the options, as with a chosen
    // monitor that is not in the list; then no item is checked either.
    QString shown = QStringLiteral("—");
    for (const SystemCardText::DockOption& option : SystemCardText::dockOptions(state_.screens())) {
        // A single ampersand in a menu text marks a shortcut letter, so it is doubled: "A&B" goes
        // in as "A&&B" and shows as "A&B". The copy is needed because replace changes the string
        // in place.
        QAction* item =
            dockMenu_->addAction(QString(option.label).replace(u'&', QStringLiteral("&&")));
        item->setCheckable(true);
        item->setData(option.key);
        // A QActionGroup is exclusive by default, so checking one monitor unchecks the others.
        dockGroup_->addAction(item);
        if (option.key == stored) {
            item->setChecked(true);
            shown = option.label;
        }
        // The key is copied into the lambda, since the option belongs to a list that is gone once
        // the loop ends.
        connect(item, &QAction::triggered, this, [this, key = option.key] {
            defaults().set(Keys::dockScreen, key);
            syncDock();
        });
    }
    dockPicker_->setText(shown);
}

QWidget* SystemCard::guideRow() {
    auto* holder = new QWidget;
    QHBoxLayout* line = bareRow(holder);
    line->addWidget(
        new TwoLineLabel(QStringLiteral("Guía de inicio: permisos, primer grid y atajos")), 1);
    guide_ = new GlassButton(GlassButtonStyle{false}, QStringLiteral("Ver la guía"));
    // The lambda uses nothing of the card; the context only ends the connection with it.
    connect(guide_, &QAbstractButton::clicked, this, [] { Onboarding::show(0); });
    line->addWidget(guide_, 0, Qt::AlignVCenter);
    return holder;
}

// Both controls store their value first and then play a sample. Neither gets its starting value
// here, which is left to syncSettings.
QWidget* SystemCard::keySoundControls() {
    keySoundRow_ = new QWidget;
    QHBoxLayout* line = bareRow(keySoundRow_, 12);
    kit_ = new GlassSegmented;
    std::vector<GlassSegmentedModel::Option> options;
    for (KeySounds::Kit kit : KeySounds::allKits())
        options.push_back({KeySounds::rawValue(kit), KeySounds::name(kit), QString()});
    kit_->setOptions(std::move(options));
    connect(kit_, &GlassSegmented::activated, this, [this](const QVariant& value) {
        const QString raw = value.toString();
        // Pressing the kit already in use neither writes the setting nor plays a sample.
        if (raw == defaults().get(Keys::keySoundKit)) return;
        defaults().set(Keys::keySoundKit, raw);
        preview();
    });
    line->addWidget(kit_);
    // The card is passed as parent so that the symbol is drawn at its pixel ratio; adding the
    // label to the line moves it under the row.
    line->addWidget(symbolLabel(QStringLiteral("speaker.fill"), 12, Theme::Ink::tertiary(), this));
    volume_ = new QSlider(Qt::Horizontal);
    // Runs from 50 to 1000, since 0.05 times 1000 is 50. Rounding avoids losing a position when a
    // product falls just below a whole number.
    volume_->setRange(int(std::lround(minVolume * volumeSteps)), volumeSteps);
    // Takes focus by tab or click but not by the wheel, so scrolling the settings past the slider
    // does not hand it the focus the next line asks for.
    volume_->setFocusPolicy(Qt::StrongFocus);
    ignoreWheelUnlessFocused(volume_);
    styleVolume();
    connect(&Look::shared(), &Look::changed, this, &SystemCard::styleVolume);
    // Fires for the mouse, the keyboard and setValue alike, which is why syncSettings blocks
    // signals around its own change. Position 500 stores 0.5.
    connect(volume_, &QSlider::valueChanged, this, [this](int position) {
        defaults().set(Keys::keySoundVolume, double(position) / volumeSteps);
        preview();
    });
    line->addWidget(volume_, 1);
    line->addWidget(
        symbolLabel(QStringLiteral("speaker.wave.3.fill"), 12, Theme::Ink::tertiary(), this));
    return keySoundRow_;
}

// The filled part of the track in the accent chosen now; a focus ring
// around the knob while the keyboard moves it.
void SystemCard::styleVolume() {
    const QColor accent = Look::shared().palette().accent;
    // The sizes depend on each other. The knob is 16 high on a groove of 4, so it needs a margin
    // of -6 above and below (4 + 6 + 6). With focus it shrinks to 12 plus a border of 2 on each
    // side, again 16, so it does not jump. The single argument fills both places marked %1.
    volume_->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 4px; border-radius: 2px;"
                       " background: rgba(255,255,255,40); }"
                       "QSlider::sub-page:horizontal { border-radius: 2px; background: %1; }"
                       "QSlider::handle:horizontal { width: 16px; height: 16px; margin: -6px 0;"
                       " border-radius: 8px; background: white; }"
                       "QSlider::handle:horizontal:focus { border: 2px solid %1;"
                       " width: 12px; height: 12px; }")
            .arg(accent.name()));
}

void SystemCard::preview() {
    KeySounds& sounds = state_.keySounds();
    // Refreshed by hand before playing: the notice of the write just made may come a turn later,
    // and the sample should already use the new kit or volume.
    sounds.refresh();
    sounds.play(1.0f, 0.9f);
}

// One widget holds the command line and the block list, so a single setVisible in syncSettings
// covers both.
QWidget* SystemCard::mcpDetails() {
    mcpRows_ = new QWidget;
    auto* column = new QVBoxLayout(mcpRows_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowSpacing);

    auto* commandLine = new QHBoxLayout;
    commandLine->setSpacing(8);
    // Only for reading; copyCommand takes the full text from OrdivoMCP and not from this label.
    QLabel* command = makeInkLabel(SystemCardText::commandPreview(), 11.5, QFont::Normal,
                                   Theme::Ink::secondary(), nullptr);
    QFont mono = Theme::font(11.5);
    // Only the family changes, so the command keeps the theme's size.
    mono.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    command->setFont(mono);
    commandLine->addWidget(command, 1);
    copy_ = new GlassButton(GlassButtonStyle{true}, QStringLiteral("Copiar comando"));
    connect(copy_, &QAbstractButton::clicked, this, &SystemCard::copyCommand);
    commandLine->addWidget(copy_, 0, Qt::AlignVCenter);
    // Joining the column gives the label and the button, until now without a parent, to mcpRows_.
    column->addLayout(commandLine);

    auto* blockedColumn = new QVBoxLayout;
    blockedColumn->setSpacing(4);
    blockedColumn->addWidget(makeInkLabel(QStringLiteral("Nunca capturar"), 12, QFont::Medium,
                                          Theme::Ink::secondary(), nullptr));
    // The field shows what is stored; emptied, it stores nothing and the
    // placeholder's default list applies again ("nada" blocks nothing).
    blocked_ = new QLineEdit(storedBlockList());
    blocked_->setPlaceholderText(Keys::mcpBlocked.fallback);
    blocked_->setFont(Theme::font(12));
    blocked_->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid rgba(255,255,255,40); border-radius: 6px;"
                       " padding: 4px 6px; background: rgba(0,0,0,70); }"));
    applyFieldInk(blocked_);
    // textEdited reports typing but not setText, so syncSettings can fill the field without
    // storing the list again. Each keystroke is stored.
    connect(blocked_, &QLineEdit::textEdited, this,
            [](const QString& text) { MCPTools::storeBlockList(text); });
    blockedColumn->addWidget(blocked_);
    QLabel* hint = makeInkLabel(
        QStringLiteral("Palabras separadas por coma. Si el nombre de la app o el título de la "
                       "ventana contiene una, el agente no la puede capturar ni leer. Vacío "
                       "vuelve a la lista de siempre; «nada» no bloquea ninguna."),
        11, QFont::Normal, Theme::Ink::tertiary(), nullptr);
    hint->setWordWrap(true);
    blockedColumn->addWidget(hint);
    column->addLayout(blockedColumn);
    return mcpRows_;
}

QWidget* SystemCard::permissionRow() {
    auto* holder = new QWidget;
    QHBoxLayout* line = bareRow(holder);
    permission_ = new TwoLineLabel(QStringLiteral("Gestor de ventanas"));
    line->addWidget(permission_, 1);
    auto* badge = new QWidget;
    QHBoxLayout* badgeLine = bareRow(badge, 5);
    mark_ = new QLabel;
    badge_ = new QLabel;
    badge_->setFont(Theme::font(12, QFont::DemiBold));
    badgeLine->addWidget(mark_);
    badgeLine->addWidget(badge_);
    line->addWidget(badge, 0, Qt::AlignVCenter);
    connect(&state_, &AppState::axTrustedChanged, this, &SystemCard::syncPermission);
    syncPermission();
    return holder;
}

// The colour is drawn into the mark's image, so a change of state needs a new image and not just a
// new palette.
void SystemCard::syncPermission() {
    const bool able = state_.axTrusted();
    permission_->setCaption(SystemCardText::permissionCaption(able));
    badge_->setText(SystemCardText::permissionBadge(able));
    const QColor ink = able ? kGreen : Theme::warning();
    QPalette palette = badge_->palette();
    palette.setColor(QPalette::WindowText, ink);
    badge_->setPalette(palette);
    const qreal ratio = devicePixelRatioF();
    QImage image = Symbols::image(able ? QStringLiteral("checkmark.seal.fill")
                                       : QStringLiteral("exclamationmark.triangle.fill"),
                                  12, ink, ratio);
    image.setDevicePixelRatio(ratio);
    mark_->setPixmap(QPixmap::fromImage(image));
}

// Goes from the store to the widgets only. It reads the settings afresh, so it does not matter
// which one changed or who changed it.
void SystemCard::syncSettings() {
    syncDock();
    keySoundRow_->setVisible(defaults().get(Keys::keySounds));
    mcpRows_->setVisible(defaults().get(Keys::mcpServer));
    {
        // Keeps the selection made here from being handled as a press, which could write the
        // setting and play a sample.
        const QSignalBlocker quiet(kit_);
        kit_->setSelection(defaults().get(Keys::keySoundKit));
    }
    {
        // Without this, setValue would emit valueChanged, which stores the rounded position and
        // plays a sample. A stored 0.1234 shows as position 123 and stays 0.1234 in the store.
        const QSignalBlocker quiet(volume_);
        volume_->setValue(int(std::lround(storedVolume() * volumeSteps)));
    }
    const QString blocked = storedBlockList();
    // setText moves the cursor to the end, so the field is left alone while only the outer spaces
    // differ. Someone typing "banco, " can go on even if the stored text reads "banco,".
    if (blocked_->text().trimmed() != blocked.trimmed()) blocked_->setText(blocked);
}

void SystemCard::copyCommand() {
    Platform::current().pasteboard().setConcealedString(OrdivoMCP::shared().claudeCommand());
    setCopied(true);
    // Each press brings its own reset; an earlier one still runs.
    QPointer<SystemCard> self(this);
    Platform::current().loop().after(copiedSeconds, [self] {
        if (self) self->setCopied(false);
    });
}

// The flag and the button text change only together here, so copied() agrees with what the button
// says.
void SystemCard::setCopied(bool copied) {
    copied_ = copied;
    copy_->setText(copied ? QStringLiteral("Copiado") : QStringLiteral("Copiar comando"));
}

QWidget* makeSystemCard(AppState& state, QWidget* parent) {
    return new SystemCard(state, parent);
}

}  // namespace ordivo
