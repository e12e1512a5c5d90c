/*
 * Draws the guide and keeps it matched to what the guide answers. The header is built once, while
 * a rebuild discards the content and the footer and makes them again, so their widgets need no
 * updating in place. Buttons act on the guide, which writes to the defaults or the application
 * state, and the change signals of those two queue one rebuild for the next turn of the event
 * loop. A one-second timer covers the grants on the permissions step. The small classes at the top
 * paint the cards, their shadows, the symbols and the progress capsules.
 */
#include "menu/onboarding_view.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/key_names.h"
#include "platform/platform.h"
#include "style/backgrounds.h"
#include "style/glass_button.h"
#include "style/glass_segmented.h"
#include "style/key_caps.h"
#include "style/look.h"
#include "style/mini_grid.h"
#include "style/ordivo_icon.h"
#include "style/painting.h"
#include "style/symbols.h"
#include "style/theme.h"
#include "style/tween.h"

namespace ordivo {

namespace {

const QColor kGreen = QColor::fromRgbF(0.2f, 0.78f, 0.35f);

// The label is returned without a parent; the layout it is added to gives it one, and with that an
// owner.
QLabel* text(const QString& s, qreal points, QFont::Weight weight, const QColor& color,
             bool wraps = false) {
    auto* label = new QLabel(s);
    label->setFont(Theme::font(points, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setWordWrap(wraps);
    return label;
}

// A left-aligned column of a title and its wrapping detail, in the sizes of
// a step's title block or of a card.
struct TwoLines {
    qreal titlePoints;
    QFont::Weight titleWeight;
    qreal detailPoints;
    int spacing;
};
constexpr TwoLines kStepTitle{19, QFont::Bold, 12.5, 5};
constexpr TwoLines kCardTitle{13.5, QFont::DemiBold, 11.5, 3};

// Only the detail wraps. The title stays on one line, so it has to fit the width of the block.
QWidget* twoLines(const TwoLines& sizes, const QString& title, const QString& detail) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sizes.spacing);
    column->addWidget(text(title, sizes.titlePoints, sizes.titleWeight, Theme::Ink::primary()));
    column->addWidget(
        text(detail, sizes.detailPoints, QFont::Normal, Theme::Ink::secondary(), true));
    return block;
}

// A symbol in a box of its own width.
class SymbolMark : public QWidget {
  public:
    SymbolMark(QString symbol, QColor color, qreal points, qreal width)
        : symbol_(std::move(symbol)), color_(color), points_(points) {
        // The width does not depend on the symbol, so the text beside it starts at the same place
        // in every row that passes the same width.
        setFixedSize(int(width), int(Symbols::side(points)));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(p, QRectF(rect()), symbol_, points_, color_);
    }

  private:
    QString symbol_;
    QColor color_;
    qreal points_;
};

// A widget drawn on the card background, with an optional border inside
// its edge. The card's shadow falls outside the widget: its parent leaves
// it room (see CardRoom).
class Card : public QWidget {
  public:
    explicit Card(BgCard look, std::optional<QColor> border = std::nullopt)
        : look_(look), border_(border) {}
    const BgCard& look() const { return look_; }
    std::optional<QColor> border() const { return border_; }
    // A card with this set is a button as a whole.
    std::function<void()> onClick;

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release has to fall inside the card, so pressing it and dragging off before letting
        // go cancels the click. Other buttons, and cards without a handler, get the default
        // treatment.
        if (onClick && event->button() == Qt::LeftButton && rect().contains(event->pos())) {
            onClick();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        look_.paintBehind(p, r);
        look_.paintOver(p, r);
        if (border_) {
            // The stroke is centred on its path, so an inset of half its 1.5 width puts the outer
            // edge of the border exactly on the edge of the card instead of being clipped by it.
            strokePath(p, Shape::roundedRect(look_.radius).insetPath(r, 0.75), *border_, 1.5);
        }
    }

  private:
    BgCard look_;
    std::optional<QColor> border_;
};

// Paints the shadows of the cards among its children behind them, so that no
// card's shadow is cut at its own edge.
class CardRoom : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (QObject* child : children()) {
            // The children include the layout and may include plain labels, so anything that is
            // not a card is skipped. Card declares no meta-object of its own, which is why this is
            // a dynamic_cast and not a qobject_cast.
            auto* card = dynamic_cast<Card*>(child);
            if (!card || !card->isVisible()) continue;
            const QRectF r(card->geometry());
            // The path comes from the card's geometry, which is in this widget's coordinates, and
            // uses the card's own radius so the shadow follows its corners. Child widgets are
            // drawn after their parent, so the card covers the middle of its shadow.
            paintShadow(p, Shape::roundedRect(card->look().radius).path(r), Theme::black(0.22), 10,
                        QPointF(0, 5));
        }
    }
};

// The constructor installs the layout on the owner, so callers only add widgets to it.
QHBoxLayout* row(QWidget* owner, qreal spacing, Qt::Alignment align = Qt::AlignTop) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(int(spacing));
    layout->setAlignment(align);
    return layout;
}

}  // namespace

// The three progress capsules; widths glide on the organic motion.
class OnboardingCapsules : public QWidget {
  public:
    explicit OnboardingCapsules(QWidget* parent = nullptr) : QWidget(parent) {
        for (auto& w : widths_)
            w = std::make_unique<Tween<double>>(this, 14.0, [this] { update(); });
        // Room for one wide capsule, two narrow ones and the two gaps of 6 between them: 68 by 5.
        setFixedSize(28 + 14 + 14 + 12, 5);
    }
    // The list must hold at least three entries, since it is indexed without a check;
    // `OnboardingGuide::capsules` returns exactly three.
    void show(const QList<OnboardingGuide::Capsule>& capsules, bool animated) {
        filled_ = capsules;
        for (int i = 0; i < 3; ++i) {
            if (animated) {
                widths_[i]->animateTo(capsules[i].width, Theme::Motion::organic());
            } else {
                widths_[i]->jumpTo(capsules[i].width);
            }
        }
        // The fill is not animated by the tweens, so a change of fill needs its own repaint.
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Starts from the two gaps and adds the current widths, which may be halfway through an
        // animation. Centring on this total keeps the row in the middle while the capsules grow
        // and shrink.
        qreal total = 12;
        for (const auto& w : widths_) total += w->value();
        qreal x = (width() - total) / 2;
        // The list is empty until the first `show`, and then nothing is drawn.
        for (int i = 0; i < 3 && i < filled_.size(); ++i) {
            const QRectF r(x, 0, widths_[i]->value(), 5);
            const QPainterPath path = Shape::capsule().path(r);
            if (filled_[i].filled) {
                p.fillPath(path, Theme::accentGradient(r));
            } else {
                p.fillPath(path, Theme::white(0.14));
            }
            x += r.width() + 6;
        }
    }

  private:
    std::array<std::unique_ptr<Tween<double>>, 3> widths_;
    QList<OnboardingGuide::Capsule> filled_;
};

// Lays out the parts that stay for the life of the view: the icon, the capsules, the caption and
// the empty `body_` that each rebuild fills. The signals are connected before the first rebuild,
// which runs directly so the view is complete when the constructor returns.
OnboardingView::OnboardingView(AppState* state, QWidget* parent)
    : QWidget(parent), guide_(state), permissionTimer_(new QTimer(this)) {
    setFixedSize(kSize);
    setFocusPolicy(Qt::StrongFocus);
    Look::shared().watch(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 30, 0, 0);
    layout->setSpacing(0);
    auto* header = new QVBoxLayout;
    header->setSpacing(10);
    header->setAlignment(Qt::AlignHCenter);
    header->addWidget(new OrdivoIcon(64), 0, Qt::AlignHCenter);
    capsules_ = new OnboardingCapsules;
    header->addWidget(capsules_, 0, Qt::AlignHCenter);
    caption_ = text(QString(), 11.5, QFont::Medium, Theme::Ink::tertiary());
    header->addWidget(caption_, 0, Qt::AlignHCenter);
    layout->addLayout(header);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(body_, 1);
    // Jumps to the stored step first, so the animated `show` in the rebuild below has no distance
    // to cover when the guide opens at a later step.
    capsules_->show(guide_.capsules(), false);

    permissionTimer_->setInterval(1000);
    connect(permissionTimer_, &QTimer::timeout, this, [this] { tick(); });
    // The Back and Next buttons only write the step; this signal is what brings the new one onto
    // the screen.
    connect(&Platform::current().defaults(), &Defaults::changed, this,
            [this] { scheduleRebuild(); });
    if (state) {
        // The window manager grant, the monitors and the selected template are read from the
        // state, so its signals lead to a rebuild too. The braced list needs all three signals to
        // have the same type.
        for (auto signal :
             {&AppState::axTrustedChanged, &AppState::screensChanged, &AppState::libraryChanged}) {
            connect(state, signal, this, [this] { scheduleRebuild(); });
        }
    }
    rebuild();
}

void OnboardingView::scheduleRebuild() {
    if (rebuildQueued_) return;
    rebuildQueued_ = true;
    // A zero timer fires once control is back in the event loop, after the handler that caused the
    // change has returned. With the view as context, the call is dropped if the view is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

void OnboardingView::rebuild() {
    // Cleared before the work, so a change that arrives during the rebuild can queue another one.
    rebuildQueued_ = false;
    capsules_->show(guide_.capsules(), true);
    caption_->setText(guide_.caption());
    // Both are null on the first run. Later the old widgets may still be inside one of their own
    // signal handlers, so they are deleted from the event loop; hiding them at once takes them out
    // of sight and frees their space in the layout until then.
    for (QWidget* old : {content_, footer_}) {
        if (!old) continue;
        old->hide();
        old->deleteLater();
    }
    content_ = buildContent();
    footer_ = buildFooter();
    // The stretch gives the content the spare height, which holds the footer at the bottom
    // whatever the step.
    body_->addWidget(content_, 1);
    body_->addWidget(footer_);
    // Remembers which grants the rows were built with, for `tick` to compare against.
    shownGrants_ = {guide_.accessibilityGranted(), guide_.screenRecordingGranted()};
    // During the constructor the view is not visible yet, so the timer stays off and `showEvent`
    // starts it. Later rebuilds start it on returning to the first step and stop it on leaving.
    if (guide_.content() == 0 && isVisible()) {
        permissionTimer_->start();
    } else {
        permissionTimer_->stop();
    }
}

// Rebuilds only when a grant differs from the one on screen, so an unchanged second leaves the
// widgets, and any press in progress, alone. It can rebuild directly because it runs from the
// timer and not from a button that the rebuild would discard.
void OnboardingView::tick() {
    const std::pair<bool, bool> now{guide_.accessibilityGranted(), guide_.screenRecordingGranted()};
    if (now != shownGrants_) rebuild();
}

QWidget* OnboardingView::buildContent() {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(30, 20, 30, 0);
    layout->setSpacing(14);
    // `content` is clamped to 0 through 2, so the default case is the last step.
    switch (guide_.content()) {
        case 0:
            layout->addWidget(twoLines(
                kStepTitle, QStringLiteral("Ordivo mueve las ventanas de tus otras apps"),
                QStringLiteral("No hay permisos que dar: basta un gestor de ventanas que siga "
                               "EWMH. Nada sale de esta computadora.")));
            layout->addWidget(permissions());
            break;
        case 1:
            layout->addWidget(
                twoLines(kStepTitle, QStringLiteral("Elige cómo partir tu monitor"),
                         QStringLiteral("Cada casilla es el lugar fijo de una ventana. Después "
                                        "lo ajustas a tu medida con %1.")
                             .arg(KeyNames::caption(QStringLiteral("⌃⌥G")))));
            layout->addWidget(firstGrid());
            break;
        default:
            layout->addWidget(twoLines(kStepTitle, QStringLiteral("Con estos dos te alcanza"),
                                       QStringLiteral("Funcionan desde cualquier app.")));
            layout->addWidget(shortcuts());
            break;
    }
    // Takes up the height left over, so the blocks above stay together at the top.
    layout->addStretch(1);
    return holder;
}

QWidget* OnboardingView::permissions() {
    auto* room = new CardRoom;
    auto* column = new QVBoxLayout(room);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const struct {
        QString title, detail, symbol;
        bool granted, prominent;
        // A pointer to the guide's method that asks for the grant; null for a row that has no
        // button.
        void (OnboardingGuide::*ask)();
    } rows[] = {
        // Nothing to ask for: a window manager shows up by itself, and the
        // row turns green when the permission timer sees it.
        {QStringLiteral("Gestor de ventanas"),
         QStringLiteral("Obligatorio. Uno que siga EWMH (openbox, xfwm4, icewm…) deja mover y "
                        "redimensionar ventanas."),
         QStringLiteral("macwindow"), guide_.accessibilityGranted(), true, nullptr},
        {QStringLiteral("Grabación de pantalla"),
         QStringLiteral("Opcional. Para las vistas previas de ventanas y las capturas."),
         QStringLiteral("rectangle.dashed.badge.record"), guide_.screenRecordingGranted(), false,
         &OnboardingGuide::askScreenRecording},
    };
    for (const auto& r : rows) {
        // The card carries the warning colour only while its grant is missing.
        BgCard look{16, r.granted ? std::nullopt : std::optional<QColor>(Theme::warning()), false};
        auto* card = new Card(look);
        QHBoxLayout* line = row(card, 12);
        line->addWidget(
            new SymbolMark(r.granted ? QStringLiteral("checkmark.circle.fill") : r.symbol,
                           r.granted ? kGreen : Theme::warning(), 18, 24),
            0, Qt::AlignTop);
        line->addWidget(twoLines(kCardTitle, r.title, r.detail), 1);
        line->addSpacing(8);
        // A row ends in one of three ways: a green "Listo" when granted, a button when the grant
        // is missing and can be asked for, or nothing when `ask` is null.
        if (r.granted) {
            QLabel* done = text(QStringLiteral("Listo"), 12, QFont::DemiBold, kGreen);
            done->setMinimumHeight(34);
            line->addWidget(done, 0, Qt::AlignTop);
        } else if (r.ask) {
            auto* ask =
                new GlassButton(GlassButtonStyle{r.prominent}, QStringLiteral("Dar permiso"),
                                r.prominent ? r.symbol : QString());
            // The method pointer is copied into the lambda, because `rows` is a local array that
            // is gone by the time the button is clicked.
            connect(ask, &QPushButton::clicked, this, [this, a = r.ask] { (guide_.*a)(); });
            line->addWidget(ask, 0, Qt::AlignTop);
        }
        column->addWidget(card);
    }
    return room;
}

// Builds an optional monitor picker, the template cards in rows of three, and a note when the
// target is a strip. Selection and miniature proportions both follow the guide's target, so
// picking another monitor means building this again.
QWidget* OnboardingView::firstGrid() {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    if (guide_.showsPicker()) {
        auto* picker = new GlassSegmented;
        std::vector<GlassSegmentedModel::Option> options;
        for (const Screen& s : guide_.screens()) options.push_back({s.key, s.name, QString()});
        picker->setOptions(std::move(options));
        picker->setSelection(guide_.screenKey());
        connect(picker, &GlassSegmented::activated, this, [this](const QVariant& key) {
            guide_.setScreenKey(key.toString());
            // The picked key is kept in the guide and not in the defaults, so no change signal
            // follows and the rebuild is requested here. Queuing it lets the picker finish its own
            // signal before it is discarded.
            scheduleRebuild();
        });
        column->addWidget(picker);
    }
    auto* room = new CardRoom;
    auto* grid = new QGridLayout(room);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    const Look::Palette& palette = Look::shared().palette();
    // All the miniatures share the proportions of the target monitor: at 1920 by 1080 they come to
    // 78 by 44 after rounding.
    const QSizeF mini = guide_.miniatureSize();
    for (qsizetype i = 0; i < OnboardingGuide::templates().size(); ++i) {
        const GridTemplate t = OnboardingGuide::templates()[i];
        const bool selected = guide_.isSelected(t);
        // The selected card differs by its accent colour and its border; the others get neither.
        auto* card = new Card(
            BgCard{12, selected ? std::optional<QColor>(palette.accent) : std::nullopt, false},
            selected ? std::optional<QColor>(Theme::withOpacity(palette.glow, 0.8)) : std::nullopt);
        card->setCursor(Qt::PointingHandCursor);
        card->setAccessibleName(t.label());
        auto* layout = new QVBoxLayout(card);
        // The strip note needs the room of the cards' padding to fit.
        const int padding = guide_.showsStripNote() ? 5 : 12;
        layout->setContentsMargins(0, padding, 0, padding);
        layout->setSpacing(7);
        auto* miniature = new MiniGrid;
        std::vector<MiniGrid::Slot> slots;
        // The size is read before the slot is added, so the slots are named "0", "1", "2" in the
        // order of the template's rectangles.
        for (const Rect& r : t.rects()) slots.push_back({QString::number(slots.size()), r, false});
        miniature->setSlots(std::move(slots));
        miniature->setFixedSize(mini.toSize());
        layout->addWidget(miniature, 0, Qt::AlignHCenter);
        layout->addWidget(text(t.label(), 11.5, QFont::Medium,
                               selected ? Theme::Ink::primary() : Theme::Ink::secondary()),
                          0, Qt::AlignHCenter);
        card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The template is captured by value since the loop variable does not outlive its turn. The
        // click does not restyle the card; the selection is read again at the next rebuild.
        card->onClick = [this, t] { guide_.choose(t); };
        // Fills the rows from the left: template 4 lands in row 1, column 1, counting from 0.
        grid->addWidget(card, int(i / 3), int(i % 3));
    }
    column->addWidget(room);
    if (guide_.showsStripNote()) {
        column->addWidget(text(QStringLiteral("Este monitor está en modo cinta. Cámbialo a grid "
                                              "desde Ajustes si prefieres casillas."),
                               11.5, QFont::Normal, Theme::warning(), true));
    }
    return holder;
}

// The content here is fixed and reads nothing from the guide, so a rebuild of this step gives the
// same cards.
QWidget* OnboardingView::shortcuts() {
    auto* room = new CardRoom;
    auto* column = new QVBoxLayout(room);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    const struct {
        QStringList keys;
        QString title, detail;
    } cards[] = {
        {{QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("G")},
         QStringLiteral("Acomodar"),
         QStringLiteral("Arrastra cada ventana a su casilla y ahí se queda, incluso después de "
                        "reiniciar. Vuelve a tocarlo para salir.")},
        {{QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("K")},
         QStringLiteral("La paleta"),
         QStringLiteral("Busca cualquier ventana de cualquier escritorio, cambia de espacio o abre "
                        "una terminal, notas o tareas al lado de una casilla.")},
    };
    for (const auto& c : cards) {
        auto* card = new Card(BgCard{16, std::nullopt, false});
        QHBoxLayout* line = row(card, 14);
        line->addWidget(new KeyCaps(c.keys), 0, Qt::AlignTop);
        line->addWidget(twoLines(kCardTitle, c.title, c.detail), 1);
        column->addWidget(card);
    }
    column->addWidget(text(QStringLiteral("¿Te olvidaste? Todo está también en el ícono de Ordivo, "
                                          "en la bandeja del sistema o arriba a la derecha."),
                           11.5, QFont::Normal, Theme::Ink::tertiary(), true));
    return room;
}

// Puts Back on the left when there is a step to return to, and the main button on the right. The
// last step adds a plain "Listo" beside it, so the guide can be finished without starting the
// arranging mode.
QWidget* OnboardingView::buildFooter() {
    auto* footer = new QWidget;
    auto* line = new QHBoxLayout(footer);
    line->setContentsMargins(24, 24, 24, 24);
    if (guide_.showsBack()) {
        auto* back = new GlassButton(GlassButtonStyle{false}, QStringLiteral("Atrás"));
        connect(back, &QPushButton::clicked, this, [this] { guide_.back(); });
        line->addWidget(back);
    }
    line->addStretch(1);
    // Both branches below assign it, so the lines after them can use it without a check.
    GlassButton* main = nullptr;
    if (guide_.showsFinish()) {
        auto* done = new GlassButton(GlassButtonStyle{false}, QStringLiteral("Listo"));
        connect(done, &QPushButton::clicked, this, [this] { guide_.finish(); });
        line->addWidget(done);
        main = new GlassButton(
            GlassButtonStyle{true},
            QStringLiteral("Probar %1 ahora").arg(KeyNames::caption(QStringLiteral("⌃⌥G"))));
        connect(main, &QPushButton::clicked, this, [this] { guide_.tryNow(); });
    } else {
        main = new GlassButton(GlassButtonStyle{true}, guide_.nextLabel());
        // On the first step this stays disabled until a window manager is found; the rebuild that
        // follows the grant makes a new, enabled button with the other label.
        main->setEnabled(guide_.nextEnabled());
        connect(main, &QPushButton::clicked, this, [this] { guide_.next(); });
    }
    main->setMinimumWidth(120);
    line->addWidget(main);
    // Set on every rebuild, so Return acts on the new button and not on the old one still waiting
    // to be deleted. The QPointer turns null if the button is destroyed.
    defaultButton_ = main;
    return footer;
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
    // Key_Return is the main key and Key_Enter the one on the keypad. With the button disabled the
    // event goes on to the base class, so Return cannot skip the first step.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && defaultButton_ &&
        defaultButton_->isEnabled()) {
        // Goes through the button's own clicked signal, so the key and the mouse share one
        // handler.
        defaultButton_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The timer was stopped while hidden, and showing the window again does not by itself cause a
    // rebuild, so the first step restarts it here.
    if (guide_.content() == 0) permissionTimer_->start();
}

void OnboardingView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Closing only hides the window and the view lives on, so without this the permission would
    // still be checked every second in the background.
    permissionTimer_->stop();
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF r(rect());
    p.fillRect(r, QColor::fromRgbF(0.035f, 0.04f, 0.065f));
    // The glow is centred on the middle of the top edge and fades out at 420, before the bottom of
    // the 530-high view. The accent is read at each paint, so a changed palette shows at the next
    // one.
    QRadialGradient glow(QPointF(r.center().x(), 0), 420);
    glow.setColorAt(0, Theme::withOpacity(Look::shared().palette().accent, 0.22));
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(r, glow);
}

}  // namespace ordivo
