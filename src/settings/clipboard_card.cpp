/*
 * Builds the clipboard settings and keeps them equal to the stored defaults, the clip history and
 * the paste permission. The switches only write a default; the change signal runs sync(), which
 * reads everything back. The permission is polled instead: sync() starts a one-second timer while
 * the history is on and cancels it when off, and each tick runs syncPermission() alone. That
 * method also decides, through asked_, whether the permission row has a reason to appear. Clearing
 * the history waits for an answer in a dialog.
 */
#include "settings/clipboard_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_state.h"
#include "app/defaults_keys.h"
#include "clipboard/clip_history.h"
#include "clipboard/lumbra.h"
#include "platform/pasteboard.h"
#include "platform/platform.h"
#include "settings/settings_cards.h"
#include "settings/settings_controls.h"
#include "style/field_style.h"
#include "style/glass_button.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

namespace ClipboardCardModel {

// A missing credential wins over a running capturer: (false, true) gives the credential text. The
// shortcuts are added only in the two configured cases.
QString lumbraNote(bool configured, bool capturerRunning) {
    if (!configured)
        return QStringLiteral(
            "Falta la credencial de Lumbra en este equipo: se configura con desktop/configurar.sh "
            "del repo de Lumbra.");
    const QString keys = QStringLiteral(
        "Ctrl+Alt+B abre la zona para soltar archivos; Ctrl+S en el abanico guarda una carta.");
    if (capturerRunning)
        return QStringLiteral(
                   "Ahora lo hace el capturador de Lumbra, que está abierto. Al cerrarlo, Ordivo "
                   "lo toma. ") +
               keys;
    return QStringLiteral("Copia dos veces seguidas y va a la bandeja de repaso de Lumbra. ") +
           keys;
}

// Any value other than AlwaysAllow counts as missing, so a value added to the enum later would
// lead to asking, not to a false "granted".
bool pasteGranted(PasteboardAccess access) {
    return access == PasteboardAccess::AlwaysAllow;
}

QString permissionTitle(bool granted) {
    return QStringLiteral("Pegar desde otras apps: ") +
           (granted ? QStringLiteral("Permitir siempre") : QStringLiteral("falta permitir"));
}

QString permissionCaption() {
    return QStringLiteral(
        "El escritorio pregunta antes de dejar que Ordivo lea lo que copias en otras apps. Toca "
        "Pedir permiso y elige permitir siempre.");
}

QString countText(qsizetype count) {
    return QStringLiteral("%1 en el historial").arg(count);
}

std::vector<GlassSegmentedModel::Option> sensitivities() {
    return {{QStringLiteral("low"), QStringLiteral("Baja"), {}},
            {QStringLiteral("medium"), QStringLiteral("Media"), {}},
            {QStringLiteral("high"), QStringLiteral("Alta"), {}}};
}

QString lumbraCapturer() {
    return QStringLiteral("com.quentar.lumbra.capturador");
}

}  // namespace ClipboardCardModel

namespace ClipModel = ClipboardCardModel;

namespace {

// The key is copied into the callback, because the reference passed in may be gone by the time the
// switch is used.
SettingSwitch* boolSwitch(const DefaultsKey<bool>& key, const QString& title,
                          const QString& caption, QWidget* parent) {
    return new SettingSwitch(
        title, caption, [key](bool on) { Platform::current().defaults().set(key, on); }, parent);
}

bool capturerRunning() {
    // The list is kept in a local so that begin() and end() belong to the same one. An entry
    // already marked terminated does not count as running.
    const QList<RunningApplication> running = Platform::current().apps().running();
    return std::any_of(running.begin(), running.end(), [](const RunningApplication& app) {
        return app.bundleIdentifier == ClipModel::lumbraCapturer() && !app.terminated;
    });
}

}  // namespace

ClipboardCard::ClipboardCard(AppState&, ClipHistory& history, QWidget* parent)
    : Card(QStringLiteral("Portapapeles"), std::nullopt, parent), clips_(history) {
    history_ = boolSwitch(Keys::clipHistory, QStringLiteral("Guardar lo que copias"),
                          QStringLiteral("Los últimos 200, solo en este equipo. No guarda "
                                         "contraseñas, llaves, tarjetas ni lo que copias desde tu "
                                         "gestor de contraseñas."),
                          this);
    addRow(history_);

    // The whole row lives in one widget, so that sync() and syncPermission() can show or hide it
    // in a single call.
    permission_ = new QWidget(this);
    auto* permission = new QHBoxLayout(permission_);
    permission->setContentsMargins(0, 0, 0, 0);
    permission->setSpacing(10);
    permissionIcon_ = new PlainSymbolButton(QStringLiteral("checkmark.circle.fill"), 16,
                                            Theme::Ink::primary(), 22, permission_);
    // A button class serves as a plain picture here: clicks pass through it, and the keyboard
    // focus skips it.
    permissionIcon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    permissionIcon_->setFocusPolicy(Qt::NoFocus);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    permissionTitle_ =
        makeWrappedLabel(QString(), 13, QFont::Medium, Theme::Ink::primary(), permission_);
    permissionCaption_ = makeWrappedLabel(ClipModel::permissionCaption(), 11.5, QFont::Normal,
                                          Theme::Ink::tertiary(), permission_);
    texts->addWidget(permissionTitle_);
    texts->addWidget(permissionCaption_);
    texts->addStretch(1);
    ask_ = new GlassButton(GlassButtonStyle{false}, QStringLiteral("Pedir permiso"), QString(),
                           permission_);
    permission->addWidget(permissionIcon_, 0, Qt::AlignVCenter);
    permission->addLayout(texts, 1);
    permission->addWidget(ask_, 0, Qt::AlignVCenter);
    addRow(permission_);
    connect(ask_, &QAbstractButton::clicked, this, [this] { askForPermission(); });

    deck_ = boolSwitch(Keys::clipDeck, QStringLiteral("Abanico al agitar el mouse"),
                       QStringLiteral("Agita el mouse de lado a lado (o Ctrl+Alt+V) y lo último "
                                      "que copiaste aparece junto al puntero. La rueda o ← → lo "
                                      "giran, escribir filtra y Enter lo pega."),
                       this);
    addRow(deck_);
    sensitivityRow_ = new QWidget(this);
    auto* sensitivity = new QHBoxLayout(sensitivityRow_);
    sensitivity->setContentsMargins(0, 0, 0, 0);
    sensitivity->addWidget(makeInkLabel(QStringLiteral("Sensibilidad del agitado"), 13,
                                        QFont::Medium, Theme::Ink::primary(), sensitivityRow_));
    sensitivity->addStretch(1);
    sensitivity_ = new GlassSegmented(sensitivityRow_);
    sensitivity_->setOptions(ClipModel::sensitivities());
    sensitivity->addWidget(sensitivity_);
    addRow(sensitivityRow_);
    // The choice is stored as text, and sync() hands that same text to setSelection(). The option
    // ids therefore have to stay equal to the stored values.
    connect(sensitivity_, &GlassSegmented::activated, this, [](const QVariant& value) {
        Platform::current().defaults().set(Keys::clipShakeSensitivity, value.toString());
    });

    paste_ = boolSwitch(Keys::clipPasteOnPick, QStringLiteral("Pegar al elegir"),
                        QStringLiteral("Lo pega en la app donde estabas. Apagado, solo queda "
                                       "copiado para que lo pegues tú."),
                        this);
    addRow(paste_);
    // The caption starts empty because it depends on the machine's state; sync() writes it.
    lumbra_ = boolSwitch(Keys::clipDoubleCopyLumbra,
                         QStringLiteral("Doble Ctrl+C guarda en Lumbra"), QString(), this);
    addRow(lumbra_);

    auto* countRow = new QHBoxLayout;
    count_ = makeInkLabel(QString(), 12, QFont::Normal, Theme::Ink::secondary(), this);
    clear_ = new GlassButton(GlassButtonStyle{false}, QStringLiteral("Borrar historial"), QString(),
                             this);
    countRow->addWidget(count_);
    countRow->addStretch(1);
    countRow->addWidget(clear_);
    addRow(countRow);
    connect(clear_, &QAbstractButton::clicked, this, [this] { confirmClear(); });

    connect(&clips_, &ClipHistory::itemsChanged, this, [this] { sync(); });
    connect(&clips_, &ClipHistory::needsPastePermissionChanged, this, [this] { sync(); });
    connect(&Platform::current().defaults(), &Defaults::changed, this, [this] { sync(); });
    // The first sync() fills the empty labels and, with the history on, also starts the permission
    // timer.
    sync();
}

// Stops the polling with the card. The timer's callback checks a QPointer as well, so a late tick
// would find null and do nothing.
ClipboardCard::~ClipboardCard() {
    permissionTimer_.cancel();
}

void ClipboardCard::sync() {
    Platform& platform = Platform::current();
    const Defaults& defaults = platform.defaults();
    const bool history = defaults.get(Keys::clipHistory);
    const bool deck = defaults.get(Keys::clipDeck);
    history_->setOn(history);
    // Both conditions are needed. On the first pass asked_ is still false, so the row starts
    // hidden, and syncPermission() below may show it in the same call.
    permission_->setVisible(history && asked_);
    // The permission is read again every second while the history is on.
    if (history && !permissionTimer_.active()) {
        // The active() test keeps the running timer: sync() runs on every settings or history
        // change and would otherwise restart the second each time.
        QPointer<ClipboardCard> self(this);
        permissionTimer_ = platform.loop().every(1.0, [self] {
            if (self) self->syncPermission();
        });
    } else if (!history) {
        permissionTimer_.cancel();
    }
    // Reads the permission now, so that the icon and title need not wait for the first tick.
    if (history) syncPermission();
    deck_->setOn(deck);
    sensitivityRow_->setVisible(deck);
    sensitivity_->setSelection(defaults.get(Keys::clipShakeSensitivity));
    paste_->setOn(defaults.get(Keys::clipPasteOnPick));
    lumbra_->setOn(defaults.get(Keys::clipDoubleCopyLumbra));
    // Credentials and running applications are looked up again here, so the note describes the
    // moment of this call.
    lumbra_->setCaption(ClipModel::lumbraNote(Lumbra::config().has_value(), capturerRunning()));
    count_->setText(ClipModel::countText(clips_.items().size()));
}

void ClipboardCard::syncPermission() {
    const bool granted = ClipModel::pasteGranted(Platform::current().pasteboard().access());
    // A system that never asks before a read (X11 lets every program read
    // the clipboard) has no permission to show: the row appears once the
    // permission is found missing, and then stays to show it granted.
    if (!asked_ && (!granted || clips_.needsPastePermission())) {
        // The history can report a need even when access() says always-allow, and either sign is
        // enough. Nothing in this class sets the flag back.
        asked_ = true;
        // sync() may have hidden the row before the flag was set, so it is shown from here. A
        // history that is off still keeps it hidden.
        permission_->setVisible(Platform::current().defaults().get(Keys::clipHistory));
    }
    permissionIcon_->setSymbol(granted ? QStringLiteral("checkmark.circle.fill")
                                       : QStringLiteral("exclamationmark.triangle.fill"),
                               granted ? QColor::fromRgbF(0.2f, 0.84f, 0.4f) : Theme::warning());
    permissionTitle_->setText(ClipModel::permissionTitle(granted));
    // Once granted, the explanation and the button have no use and only the icon and title remain;
    // both return if the permission is withdrawn.
    permissionCaption_->setVisible(!granted);
    ask_->setVisible(!granted);
}

void ClipboardCard::askForPermission() {
    // The read itself is what makes the desktop ask.
    (void)Platform::current().pasteboard().string();
    clips_.refresh();
    // Shows the present answer without waiting up to a second for the next tick.
    syncPermission();
}

void ClipboardCard::confirmClear() {
    // One dialog at a time: a second click while it is open does nothing. The QPointer turns null
    // when the dialog is deleted, which allows the next one.
    if (confirm_) return;
    confirm_ = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("¿Borrar el historial del portapapeles?"),
        QStringLiteral("¿Borrar el historial del portapapeles?"), QMessageBox::Cancel, this);
    confirm_->setInformativeText(
        QStringLiteral("Se borra lo que no está fijado. No se puede deshacer."));
    QPushButton* erase =
        confirm_->addButton(QStringLiteral("Borrar"), QMessageBox::DestructiveRole);
    confirm_->button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    // Enter keeps the history: only a deliberate press on "Borrar" erases.
    confirm_->setDefaultButton(QMessageBox::Cancel);
    confirm_->setEscapeButton(QMessageBox::Cancel);
    // An auto-default button becomes the default when it gets the focus, and Enter would then
    // press it. Without this, tabbing to "Borrar" would undo the choice of Cancel above.
    erase->setAutoDefault(false);
    // Deleting on close also clears confirm_, on which the test at the top depends.
    confirm_->setAttribute(Qt::WA_DeleteOnClose);
    QPalette dark = confirm_->palette();
    dark.setColor(QPalette::Window, QColor::fromRgbF(0.035f, 0.04f, 0.065f));
    dark.setColor(QPalette::WindowText, Theme::Ink::primary());
    dark.setColor(QPalette::Text, Theme::Ink::primary());
    dark.setColor(QPalette::Button, QColor::fromRgbF(0.12f, 0.13f, 0.17f));
    dark.setColor(QPalette::ButtonText, Theme::Ink::primary());
    confirm_->setPalette(dark);
    // The dialog can stay open for any length of time, so the press checks that the history still
    // exists.
    QPointer<ClipHistory> clips(&clips_);
    connect(erase, &QAbstractButton::clicked, this, [clips] {
        if (clips) clips->clear();
    });
    // open() returns at once, with no nested event loop. The erasing therefore hangs on the
    // button's signal and not on a result read here.
    confirm_->open();
}

// The card keeps a reference to the history taken from the state, so that history must outlive the
// card.
QWidget* makeClipboardCard(AppState& state, QWidget* parent) {
    return new ClipboardCard(state, state.clipHistory(), parent);
}

}  // namespace ordivo
