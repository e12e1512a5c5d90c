/*
 * Builds the shelf panel, with its captures and downloads tabs, and the row of header buttons that
 * goes with it. The chosen tab lives in the defaults: a click on the tabs only writes it, and the
 * defaults' change signal brings the view into line. Everything in the captures tab is read afresh
 * from the captures, the index and the search text by one refresh, whichever signal caused it. The
 * view and its tiles work on the same captures and index objects, held by reference, so these must
 * outlive it.
 */
#include "captures/shelf/drying_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "app/defaults_keys.h"
#include "captures/capture_index.h"
#include "captures/captures.h"
#include "captures/shelf/arrivals_view.h"
#include "captures/shelf/capture_thumb.h"
#include "captures/shelf/search_field.h"
#include "captures/shelf/shelf_filter.h"
#include "captures/shelf/tile_grid.h"
#include "companions/header_button.h"
#include "platform/applications.h"
#include "platform/defaults.h"
#include "platform/platform.h"
#include "style/backgrounds.h"
#include "style/glass_button.h"
#include "style/glass_segmented.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

namespace {

const QString kDownloads = QStringLiteral("downloads");
const QString kCaptures = QStringLiteral("captures");

}  // namespace

ShelfNotice::ShelfNotice(const QString& text, const QString& button, const QString& symbol,
                         std::function<QColor()> tint, std::function<void()> action,
                         QWidget* parent)
    : QWidget(parent), tint_(std::move(tint)), reveal_(this, 1.0, [this] {
          const double shown = reveal_.value();
          // The height limit follows the reveal: a notice 80 high is held to 40 halfway. Once
          // fully shown the limit is lifted, so wrapped text can take more lines on a narrow
          // panel.
          setMaximumHeight(shown >= 1 ? QWIDGETSIZE_MAX : int(sizeHint().height() * shown));
          // The target is checked too, because an opening notice also starts at 0 and must not
          // hide itself then.
          if (shown <= 0 && reveal_.target() <= 0) hide();
      }) {
    setAttribute(Qt::WA_TranslucentBackground);
    Look::shared().watch(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    label_ = new QLabel(text, this);
    label_->setWordWrap(true);
    label_->setFont(Theme::font(12));
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, Theme::Ink::secondary());
    label_->setPalette(palette);
    column->addWidget(label_);
    GlassButtonStyle style;
    style.prominent = true;
    button_ = new GlassButton(style, button, symbol, this);
    button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button_, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    column->addWidget(button_);
}

QString ShelfNotice::text() const {
    return label_->text();
}

void ShelfNotice::setShown(bool shown, bool animated) {
    const double target = shown ? 1.0 : 0.0;
    // Hiding a notice that is already hidden has nothing to animate, so it takes the direct path
    // as well. That path lifts the height limit, whatever an interrupted reveal had left.
    if (!animated || (isHidden() && !shown)) {
        reveal_.jumpTo(target);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setVisible(shown);
        return;
    }
    if (shown && isHidden()) {
        reveal_.jumpTo(0);
        setMaximumHeight(0);
        // Shown only after the reveal and the height are at 0: a reveal step at 0 with a target of
        // 0 hides the notice, and a full height would flash for a moment before the motion starts.
        show();
    }
    reveal_.animateTo(target, Theme::Motion::snappy());
}

void ShelfNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The tint is a function asked at each paint, so a change of accent shows at the next repaint
    // without rebuilding the notice.
    BgCard{16, tint_(), false}.paint(p, QRectF(rect()));
}

DryingView::DryingView(QWidget* parent)
    : DryingView(Captures::shared(), CaptureIndex::shared(), parent) {}

DryingView::DryingView(Captures& captures, CaptureIndex& index, QWidget* parent)
    : QWidget(parent), captures_(captures), index_(index) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    tabs_ = new GlassSegmented(this);
    tabs_->setOptions(
        {{kCaptures, QStringLiteral("Capturas"), QStringLiteral("camera.viewfinder")},
         {kDownloads, QStringLiteral("Descargas"), QStringLiteral("arrow.down.circle")}});
    column->addWidget(tabs_, 0, Qt::AlignHCenter);
    connect(tabs_, &GlassSegmented::activated, this, [](const QVariant& value) {
        Platform::current().defaults().set(Keys::dryingTab, value.toString());
    });
    // Fires for changes to other settings too, so applyTab has to be harmless when repeated.
    connect(&Platform::current().defaults(), &Defaults::changed, this, [this] { applyTab(); });

    capturesTab_ = new QWidget(this);
    auto* tab = new QVBoxLayout(capturesTab_);
    tab->setContentsMargins(0, 0, 0, 0);
    tab->setSpacing(10);
    // Pointers for the lambdas to copy: the notices' buttons and the tile factory use them long
    // after this constructor has returned.
    Captures* shelf = &captures_;
    CaptureIndex* texts = &index_;
    pendalmar_ = new ShelfNotice(
        QStringLiteral("La app Pendalmar está abierta y se lleva tus capturas a su carpeta: por "
                       "eso no llegan aquí."),
        QStringLiteral("Cerrar Pendalmar"), QStringLiteral("xmark.circle"),
        [] { return Theme::warning(); }, [shelf] { shelf->quitPendalmar(); }, capturesTab_);
    takeover_ = new ShelfNotice(
        QStringLiteral(
            "Apagaste Capturas en Ajustes: las capturas están yendo a donde iban antes."),
        QStringLiteral("Volver a traerlas aquí"), QStringLiteral("camera.viewfinder"),
        [] { return Look::shared().palette().accent; }, [shelf] { shelf->enable(); }, capturesTab_);
    tab->addWidget(pendalmar_);
    tab->addWidget(takeover_);
    search_ = new SearchField(QStringLiteral("Buscar por el texto de las capturas"), capturesTab_);
    tab->addWidget(search_);
    reading_ = makeShelfLabel(QString(), 11, capturesTab_);
    tab->addWidget(reading_);
    auto* body = new QWidget(capturesTab_);
    stack_ = new QStackedLayout(body);
    // The grid gets a maker rather than tiles, and refresh gives it the paths to show. Each tile
    // receives this view's captures and index, not the shared ones, which matters when others were
    // passed in.
    grid_ = new TileGrid(CaptureThumb::pictureHeight,
                         [shelf, texts](const QString& path, QWidget* parent) {
                             return new CaptureThumb(path, *shelf, *texts, parent);
                         });
    stack_->addWidget(grid_);
    noMatch_ = makeShelfLabel(QStringLiteral("Ninguna captura dice eso"), 12, body);
    noMatch_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(noMatch_);
    empty_ =
        makeShelfEmptyState(QStringLiteral("camera.on.rectangle"),
                            QStringLiteral("Toma una captura con Impr Pant y aparece aquí"), body);
    stack_->addWidget(empty_);
    tab->addWidget(body, 1);
    column->addWidget(capturesTab_, 1);

    // Looping over member pointers works because these signals have the same signature. One that
    // carries arguments needs its own connect.
    for (auto signal :
         {&Captures::filesChanged, &Captures::capturingChanged, &Captures::pendalmarRunningChanged})
        connect(&captures_, signal, this, [this] { refresh(); });
    for (auto signal : {&CaptureIndex::entriesChanged, &CaptureIndex::pendingChanged})
        connect(&index_, signal, this, [this] { refresh(); });
    connect(search_, &SearchField::queryChanged, this, [this] { refresh(); });
    applyTab();
    refresh();
}

bool DryingView::showsDownloads() const {
    // Any other stored value, or none at all, means the captures tab.
    return Platform::current().defaults().get(Keys::dryingTab) == kDownloads;
}

void DryingView::applyTab() {
    const bool downloads = showsDownloads();
    tabs_->setSelection(downloads ? kDownloads : kCaptures);
    // The downloads view is made the first time its tab is chosen and kept from then on, so a user
    // who stays on captures never builds it. It joins the column below the captures tab with the
    // same stretch, and since one of the two is hidden, the other takes the space.
    if (downloads && !arrivals_) {
        arrivals_ = new ArrivalsView(this);
        layout()->addWidget(arrivals_);
        static_cast<QVBoxLayout*>(layout())->setStretchFactor(arrivals_, 1);
    }
    capturesTab_->setVisible(!downloads);
    if (arrivals_) arrivals_->setVisible(downloads);
}

QStringList DryingView::filtered() const {
    return ShelfFilter::captures(captures_.files(), index_.entries(), search_->query());
}

QWidget* DryingView::shown() const {
    return stack_->currentWidget();
}

QList<ShelfNotice*> DryingView::visibleNotices() const {
    QList<ShelfNotice*> out;
    // isHidden() looks at the notice itself, so the answer holds even while the whole captures tab
    // is hidden. A notice on its way out is still on screen but has a target of 0, and is left
    // out.
    for (ShelfNotice* notice : {pendalmar_, takeover_})
        if (!notice->isHidden() && notice->reveal().target() > 0) out.append(notice);
    return out;
}

// Safe to call at any time and in any order of signals, as it keeps nothing from the previous
// call. The flag only chooses whether the takeover notice moves in or out or switches at once.
void DryingView::refresh(bool takeoverChanged) {
    pendalmar_->setShown(captures_.pendalmarRunning(), false);
    takeover_->setShown(!captures_.capturing(), takeoverChanged);
    const bool any = !captures_.files().isEmpty();
    search_->setVisible(any);
    // The untrimmed query: a query of spaces still says some captures cannot match yet.
    const qsizetype waiting = index_.pending().size();
    reading_->setText(QStringLiteral("Leyendo %1 capturas…").arg(waiting));
    // The text is set even when the label stays hidden. It shows only when there are captures,
    // something is typed and some texts are still unread, since a missing match may then yet turn
    // up.
    reading_->setVisible(any && !search_->query().isEmpty() && waiting > 0);
    const QStringList files = filtered();
    grid_->setKeys(files);
    // No captures at all comes first: an empty shelf shows the hint on how to take one, whatever
    // is typed. Ten captures and a query that matches none show the no-match label instead.
    stack_->setCurrentWidget(!any              ? empty_
                             : files.isEmpty() ? static_cast<QWidget*>(noMatch_)
                                               : grid_);
}

DryingActions::DryingActions(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    connect(&Captures::shared(), &Captures::filesChanged, this, [this] { rebuild(); });
    rebuild();
}

QList<HeaderButton*> DryingActions::buttons() const {
    return findChildren<HeaderButton*>(Qt::FindDirectChildrenOnly);
}

void DryingActions::rebuild() {
    // buttons() returns a list of its own, so taking the children away inside the loop does not
    // disturb it.
    for (HeaderButton* old : buttons()) {
        old->hide();
        // Deleted later because the rebuild may come from one of these buttons: an import that
        // changes the files runs inside its click.
        old->deleteLater();
        // Takes the old button out of the row and out of the children at once. Otherwise buttons()
        // would return old and new together until the deletion happens.
        old->setParent(nullptr);
    }
    Captures& captures = Captures::shared();
    auto* row = static_cast<QHBoxLayout*>(layout());
    auto add = [&](const QString& symbol, const QString& help, std::function<void()> action) {
        row->addWidget(new HeaderButton(symbol, help, std::move(action), this), 0,
                       Qt::AlignVCenter);
    };
    // Copied into each action, since the actions outlive this call and a captured reference to the
    // local would not.
    Captures* c = &captures;
    // Import buttons exist only when there is something to bring. With 3 captures on the desktop
    // and none in the app, the row has two buttons: the first offers 3 captures, the second opens
    // the folder.
    if (const qsizetype n = captures.desktopCaptures().size(); n >= 1)
        add(QStringLiteral("tray.and.arrow.down"),
            QStringLiteral("Traer %1 capturas del escritorio").arg(n),
            [c] { c->importFromDesktop(); });
    if (const qsizetype m = captures.pendalmarAppCaptures().size(); m >= 1)
        add(QStringLiteral("arrow.down.doc"),
            QStringLiteral("Copiar %1 capturas de la app Pendalmar").arg(m),
            [c] { c->importFromPendalmarApp(); });
    add(QStringLiteral("folder"), QStringLiteral("Abrir la carpeta de capturas"),
        [c] { Platform::current().apps().openUrl(QUrl::fromLocalFile(c->folder())); });
}

}  // namespace ordivo
