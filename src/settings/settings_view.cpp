/*
 * Lays out the settings window's content and paints what lies behind it. The constructor sets a
 * dark palette, puts a scroll area over the whole widget and fills one column with the header, the
 * cards in order, the footer and a final stretch. The scroll area, its viewport and the column
 * leave their backgrounds unfilled, so what paintEvent draws on the view stays visible and does
 * not move with the scrolling. The column reports its least height from its present width, which
 * is what decides whether there is anything to scroll.
 */
#include "settings/settings_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "menu/updater.h"
#include "settings/setting_slider.h"
#include "settings/settings_cards.h"
#include "style/backgrounds.h"
#include "style/ordivo_icon.h"
#include "style/theme.h"

namespace ordivo {

namespace {

// The version on the recessed well, in the faint ink.
class VersionPill final : public QLabel {
  public:
    VersionPill(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setFont(Theme::font(11, QFont::Medium));
        // These margins are the pill's padding: they enlarge the label's size hint, which the
        // fixed policy below makes its size, and contentsRect leaves them out again when the text
        // is drawn.
        setContentsMargins(8, 4, 8, 4);
        setAlignment(Qt::AlignCenter);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // QLabel's own painting is replaced entirely, so the text has to be drawn here, as the
        // content handed to the well.
        BgWell{7}.paint(p, QRectF(rect()), [&] {
            p.setPen(Theme::Ink::tertiary());
            p.setFont(font());
            p.drawText(contentsRect(), Qt::AlignCenter, text());
        });
    }
};

// Dark, whatever the desktop's own scheme: the stock parts of any control
// inside (menus, text fields, scroll bars) take these colours.
QPalette darkPalette(QPalette palette) {
    // The surfaces are steps up from one base colour. QColor::lighter multiplies the HSV value, so
    // with the base at 0.065 a factor of 130 gives about 0.085 for text fields and 180 about 0.117
    // for tooltips. A change of the base therefore shifts them all together.
    const QColor base = SettingsView::baseColor();
    // All three groups are set, since a group left out would keep the colours of the palette
    // passed in, which may be a light one.
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, base);
        palette.setColor(group, QPalette::Base, base.lighter(130));
        palette.setColor(group, QPalette::AlternateBase, base.lighter(150));
        palette.setColor(group, QPalette::Button, base.lighter(160));
        palette.setColor(group, QPalette::WindowText,
                         disabled ? Theme::Ink::tertiary() : Theme::Ink::primary());
        palette.setColor(group, QPalette::Text,
                         disabled ? Theme::Ink::tertiary() : Theme::Ink::primary());
        palette.setColor(group, QPalette::ButtonText,
                         disabled ? Theme::Ink::tertiary() : Theme::Ink::primary());
        palette.setColor(group, QPalette::PlaceholderText, Theme::Ink::tertiary());
        palette.setColor(group, QPalette::ToolTipBase, base.lighter(180));
        palette.setColor(group, QPalette::ToolTipText, Theme::Ink::primary());
    }
    return palette;
}

const char* kScrollBarStyle =
    "QScrollBar:vertical { background: transparent; width: 10px; margin: 4px 2px 4px 0; }"
    "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 56); border-radius: 4px;"
    " min-height: 40px; }"
    "QScrollBar::handle:vertical:hover { background: rgba(255, 255, 255, 92); }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }";

}  // namespace

namespace {

// The scrolled column. Its least height is what its rows take at its width:
// wrapped texts would otherwise ask for the height they need at their
// narrowest, and the column would scroll on past its footer.
class Column final : public QWidget {
  public:
    using QWidget::QWidget;
    // No width of its own: the column is as wide as the window, whatever a
    // row would like; a row too wide for it is cut, never every card.
    QSize minimumSizeHint() const override {
        // The answer depends on the width the column has now, so it differs from one resize to the
        // next. With no layout yet, or with rows whose height does not depend on width, the plain
        // minimum height is used. Both paths give 0 as the width.
        const QLayout* rows = layout();
        if (!rows || !rows->hasHeightForWidth())
            return QSize(0, QWidget::minimumSizeHint().height());
        return QSize(0, rows->totalHeightForWidth(width()));
    }
};

}  // namespace

SettingsView::SettingsView(AppState& state, QWidget* parent)
    : QWidget(parent), scroll_(new QScrollArea(this)) {
    // Child widgets inherit these colours unless they set their own, so the cards need no palette
    // code for their stock parts.
    setPalette(darkPalette(palette()));
    setAutoFillBackground(false);
    // The height is the window's: the column scrolls within whatever it is.
    setFixedWidth(contentSize.width());
    resize(contentSize);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    // With a resizable widget the scroll area stretches the column to the viewport and goes no
    // smaller than its minimum size hint, which is why Column overrides that hint.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->verticalScrollBar()->setStyleSheet(QString::fromLatin1(kScrollBarStyle));
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);

    auto* column = new Column(scroll_);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(margin, margin, margin, margin);
    stack->setSpacing(spacing);
    // The header is made without a parent; adding it to the stack gives it to the column.
    stack->addWidget(makeHeader());
    // The settings column's order.
    using Maker = QWidget* (*)(AppState&, QWidget*);
    // This one table sets both the order on screen and the order of cards_. A function pointer
    // carries no default arguments, so the parent has to be passed in the call.
    const Maker makers[] = {makeWorkspacesCard, makeMonitorsCard, makeExcludedAppsCard,
                            makeAppearanceCard, makeCapturesCard, makeShortcutsCard,
                            makeClipboardCard,  makeSystemCard};
    for (Maker make : makers) {
        QWidget* card = make(state, column);
        cards_.append(card);
        stack->addWidget(card);
    }
    footer_ = settingsLabel(footerText(), 11.5, QFont::Normal, Theme::Ink::tertiary(), column);
    // Wrapping makes the footer's height depend on its width, so it counts in the column's
    // height-for-width sum.
    footer_->setWordWrap(true);
    footer_->setContentsMargins(4, 0, 4, 0);
    stack->addWidget(footer_);
    // The stretch takes the height left over when the rows are shorter than the viewport; without
    // it the layout would share that room out among the cards.
    stack->addStretch(1);
    // setWidget turns the column's automatic background fill on, so the call that turns it off has
    // to come after this one.
    scroll_->setWidget(column);
    // The scroll area fills what it holds; the window's glows show through.
    column->setAutoFillBackground(false);

    Look::shared().watch(this);
}

// Builds the top row and stores the version pill in pill_ on the way, so versionPill() gives null
// until this has run.
QWidget* SettingsView::makeHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(14);
    row->addWidget(new OrdivoIcon(64, header), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    names->addWidget(
        settingsLabel(QStringLiteral("Ordivo"), 26, QFont::Bold, Theme::Ink::primary(), header));
    names->addWidget(settingsLabel(QStringLiteral("Tus monitores, en orden. Siempre."), 13,
                                   QFont::Normal, Theme::Ink::secondary(), header));
    row->addLayout(names);
    // The stretch takes the spare width between the names and the pill, which keeps the pill at
    // the right edge.
    row->addStretch(1);
    pill_ = new VersionPill(versionText(), header);
    row->addWidget(pill_, 0, Qt::AlignVCenter);
    return header;
}

QString SettingsView::versionText() {
    return QStringLiteral("v") + Updater::current();
}

QString SettingsView::footerText() {
    return QStringLiteral(
        "Ordivo ordena tus ventanas a través del gestor de ventanas de tu escritorio. Todo queda "
        "en este equipo.");
}

// Used twice: as the solid layer under the glows and as the root of the dark palette, so controls
// and background keep matching.
QColor SettingsView::baseColor() {
    return QColor::fromRgbF(0.035f, 0.04f, 0.065f, 1);
}

QRadialGradient SettingsView::accentGlow(const QRectF& rect, const Look::Palette& palette) {
    // The radius is in pixels and does not grow with the view. At a width of 600 the light along
    // the top edge is gone at x = 520, and past the radius the last stop, transparent, goes on.
    QRadialGradient glow(rect.topLeft(), 520);
    glow.setColorAt(0, Theme::withOpacity(palette.accent, 0.22));
    glow.setColorAt(1, Qt::transparent);
    return glow;
}

QRadialGradient SettingsView::edgeGlow(const QRectF& rect, const Look::Palette& palette) {
    // Centred on the opposite corner: at 600 by 760 it fades out at x = 120 along the bottom and
    // at y = 280 up the right side.
    QRadialGradient glow(rect.bottomRight(), 480);
    glow.setColorAt(0, Theme::withOpacity(palette.edge, 0.10));
    glow.setColorAt(1, Qt::transparent);
    return glow;
}

void SettingsView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF r(rect());
    // The palette is read at each paint and not kept, so a repaint is enough to show a new accent.
    const Look::Palette& palette = Look::shared().palette();
    // Automatic filling is off, so this opaque layer has to cover the whole widget before the
    // translucent glows go over it.
    p.fillRect(r, baseColor());
    p.fillRect(r, accentGlow(r, palette));
    p.fillRect(r, edgeGlow(r, palette));
}

}  // namespace ordivo
