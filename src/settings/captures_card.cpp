/*
 * Shows and changes how screenshots are handled, from the takeover switch to the imports. The
 * constructor builds the widgets once and sync() fills them from the Captures service and the
 * stored defaults. A click writes to one of those two, and their change signals run sync() again,
 * so a change made elsewhere shows up by the same route. Only the accent tint travels apart from
 * this, from Look to setTint().
 */
#include "settings/captures_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>

#include "app/defaults_keys.h"
#include "captures/captures.h"
#include "platform/platform.h"
#include "settings/settings_cards.h"
#include "settings/settings_controls.h"
#include "style/field_style.h"
#include "style/glass_button.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

namespace CapturesCardModel {

QString abbreviatedHome(const QString& path, const QString& home) {
    // Trailing slashes go first, so "/home/u/" and "/home/u" act alike; the size test keeps a lone
    // "/" for the next line.
    QString root = home;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/'))) root.chop(1);
    // An empty home would otherwise match every absolute path below: "/tmp" starts with "" plus
    // "/" and would read "~/tmp".
    if (root.isEmpty() || root == QStringLiteral("/")) return path;
    if (path == root) return QStringLiteral("~");
    // The slash belongs to the match. With home "/home/u", "/home/u2/x" stays whole, while
    // "/home/u/Pictures" keeps its text from index 7 and reads "~/Pictures".
    if (path.startsWith(root + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(root.size());
    return path;
}

QString environmentFolderHelp() {
    return QStringLiteral(
        "La carpeta viene de ORDIVO_CAPTURES_DIR: Ordivo guarda ahí lo suyo y no toca dónde "
        "guarda el escritorio sus capturas.");
}

QString desktopButton(int count) {
    return QStringLiteral("Traer %1 del escritorio").arg(count);
}

QString pendalmarButton(int count) {
    return QStringLiteral("Copiar %1 de Pendalmar").arg(count);
}

}  // namespace CapturesCardModel

namespace Model = CapturesCardModel;

// The card holds a reference to the service without owning it, so the service must outlive the
// card.
CapturesCard::CapturesCard(AppState&, Captures& captures, QWidget* parent)
    : Card(QStringLiteral("Capturas"), Look::shared().palette().accent, parent),
      captures_(captures) {
    takeover_ = new SettingSwitch(
        QStringLiteral("Ordivo se queda con las capturas del sistema"),
        QStringLiteral("Dejan de llegar al escritorio. Al apagarlo vuelven a donde iban antes."),
        [this](bool on) {
            if (on)
                captures_.enable();
            else
                captures_.disable();
            // Reads the service back at once, so the switch shows what capturing() reports and not
            // merely what was clicked.
            sync();
        },
        this);
    suggest_ = new SettingSwitch(
        QStringLiteral("Sugerir un nombre a cada captura nueva"),
        QStringLiteral("Claude lee el texto de la captura (sin claves ni tarjetas) y propone un "
                       "nombre. Tú decides si lo usas."),
        [](bool on) { Platform::current().defaults().set(Keys::suggestNames, on); }, this);
    addRow(takeover_);
    addRow(suggest_);

    auto* folderRow = new QHBoxLayout;
    folder_ = makeInkLabel(QString(), 11.5, QFont::Normal, Theme::Ink::secondary(), this);
    QFont mono = folder_->font();
    mono.setFamilies({QStringLiteral("monospace")});
    mono.setStyleHint(QFont::Monospace);
    folder_->setFont(mono);
    folder_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    open_ = new GlassButton(GlassButtonStyle{false}, QStringLiteral("Abrir"), QString(), this);
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(open_);
    addRow(folderRow);
    // The folder is asked for at the click. The label's text would not do, as it may be shortened
    // to "~".
    connect(open_, &QAbstractButton::clicked, this, [this] {
        Platform::current().apps().openUrl(QUrl::fromLocalFile(captures_.folder()));
    });

    // Both buttons share one holder, so hiding it takes the whole row out of the card's column.
    importRow_ = new QWidget(this);
    auto* imports = new QHBoxLayout(importRow_);
    imports->setContentsMargins(0, 0, 0, 0);
    desktop_ = new GlassButton(GlassButtonStyle{false}, QString(), QString(), importRow_);
    pendalmar_ = new GlassButton(GlassButtonStyle{false}, QString(), QString(), importRow_);
    imports->addWidget(desktop_);
    imports->addWidget(pendalmar_);
    imports->addStretch(1);
    addRow(importRow_);
    connect(desktop_, &QAbstractButton::clicked, this, [this] { captures_.importFromDesktop(); });
    connect(pendalmar_, &QAbstractButton::clicked, this,
            [this] { captures_.importFromPendalmarApp(); });

    connect(&captures_, &Captures::capturingChanged, this, [this] { sync(); });
    connect(&captures_, &Captures::filesChanged, this, [this] { sync(); });
    connect(&Platform::current().defaults(), &Defaults::changed, this, [this] { sync(); });
    connect(&Look::shared(), &Look::changed, this,
            [this] { setTint(Look::shared().palette().accent); });
    sync();
}

void CapturesCard::sync() {
    Platform& platform = Platform::current();
    takeover_->setOn(captures_.capturing());
    const bool ownFolder = captures_.folderFromEnvironment();
    takeover_->button()->setEnabled(!ownFolder);
    const QString help = ownFolder ? Model::environmentFolderHelp() : QString();
    // The tip goes on the row and on its button, and an empty text removes it from both when the
    // folder is not set by the environment.
    takeover_->setToolTip(help);
    takeover_->button()->setToolTip(help);
    suggest_->setOn(platform.defaults().get(Keys::suggestNames));
    folder_->setText(Model::abbreviatedHome(captures_.folder(), platform.paths().home()));
    // Each list is counted once, so a button's number and its visibility agree. With 3 and 0, the
    // row shows "Traer 3 del escritorio" alone.
    const int onDesktop = int(captures_.desktopCaptures().size());
    const int inPendalmar = int(captures_.pendalmarAppCaptures().size());
    desktop_->setText(Model::desktopButton(onDesktop));
    desktop_->setVisible(onDesktop > 0);
    pendalmar_->setText(Model::pendalmarButton(inPendalmar));
    pendalmar_->setVisible(inPendalmar > 0);
    importRow_->setVisible(onDesktop > 0 || inPendalmar > 0);
}

QWidget* makeCapturesCard(AppState& state, QWidget* parent) {
    return new CapturesCard(state, Captures::shared(), parent);
}

}  // namespace ordivo
