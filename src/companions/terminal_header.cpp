/*
 * Shows a terminal companion's header, with its folder and buttons to close or split, and carries
 * the buttons out through tmux. TerminalHeader lays out the row once and setContent then swaps
 * only folder and actions, so the buttons read actions_ at the moment of the click.
 * TerminalHeaderActions targets the tmux session by name and calls back to its owner only when the
 * companion itself has to close.
 */
#include "companions/terminal_header.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/shell.h"
#include "companions/bar_painting.h"
#include "companions/header_button.h"
#include "engine/terminal.h"
#include "style/backgrounds.h"
#include "style/look.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr double kGlyph = 10, kGlyphGap = 6;

// The folder glyph and the folder's name, cut at its beginning when long.
class FolderLabel : public QWidget {
  public:
    explicit FolderLabel(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TranslucentBackground);
        // Leaves 24 points for text beside the glyph, so a narrow header shortens the folder
        // instead of squeezing it out.
        setMinimumWidth(int(Symbols::side(kGlyph) + kGlyphGap + 24));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    void setText(const QString& text) {
        text_ = text;
        setToolTip(text);
        // The size hint depends on the text, so the layout has to be told to ask for it again.
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        // The conversion to int cuts fractions off; the 2 extra points keep a name that just fits
        // from being shortened.
        return QSize(int(Symbols::side(kGlyph) + kGlyphGap + metrics.horizontalAdvance(text_) + 2),
                     22);
    }
    // Hides QWidget's font(), so measuring in sizeHint and drawing in paintEvent share one font;
    // if they differed, the text would be cut at the wrong width.
    QFont font() const {
        QFont f = Theme::font(12, QFont::DemiBold);
        f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
        f.setStyleHint(QFont::Monospace);
        return f;
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal side = Symbols::side(kGlyph);
        const QRectF glyph(0, (height() - side) / 2, side, side);
        Symbols::paint(p, glyph, QStringLiteral("folder.fill"), kGlyph,
                       Theme::withOpacity(Look::shared().palette().glow, 0.8));
        const QRectF text(glyph.right() + kGlyphGap, 0, width() - glyph.right() - kGlyphGap,
                          height());
        p.setFont(font());
        p.setPen(Theme::Ink::secondary());
        // Dropping the beginning keeps the end of a path readable, the part that tells folders
        // apart.
        const QString shown = QFontMetricsF(font()).elidedText(text_, Qt::ElideLeft, text.width());
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

  private:
    QString text_;
};

}  // namespace

void TerminalHeaderActions::split(bool right) const {
    const std::optional<QString> tmux = Terminal::tmux();
    if (!tmux) return;
    // For tmux, -h puts the new pane beside the current one and -v below it. The -c format is
    // passed literally and expanded by tmux, so the new pane starts in the current pane's folder.
    Shell::run(*tmux, {QStringLiteral("split-window"),
                       right ? QStringLiteral("-h") : QStringLiteral("-v"), QStringLiteral("-t"),
                       session, QStringLiteral("-c"), QStringLiteral("#{pane_current_path}")});
}

void TerminalHeaderActions::close() const {
    // With two panes or more only the session's active pane is killed. A count of one or zero
    // closes the whole companion, and nothing happens if no callback is set.
    if (Terminal::paneCount(session) < 2) {
        if (closeCompanion) closeCompanion(key);
        return;
    }
    if (const std::optional<QString> tmux = Terminal::tmux())
        Shell::run(*tmux, {QStringLiteral("kill-pane"), QStringLiteral("-t"), session});
}

TerminalHeader::TerminalHeader(const QString& folder, TerminalHeaderActions actions,
                               QWidget* parent)
    : QWidget(parent),
      folderLabel_(new FolderLabel(this)),
      close_(new HeaderButton(QStringLiteral("xmark"), QStringLiteral("Cerrar panel"), {}, this)),
      splitRight_(new HeaderButton(QStringLiteral("rectangle.split.2x1"),
                                   QStringLiteral("Dividir hacia el lado"), {}, this)),
      splitDown_(new HeaderButton(QStringLiteral("rectangle.split.1x2"),
                                  QStringLiteral("Dividir hacia abajo"), {}, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    Look::shared().watch(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(6);
    row->addWidget(close_, 0, Qt::AlignVCenter);
    row->addWidget(folderLabel_, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, keeping close and folder at the left and the split
    // buttons at the right.
    row->addStretch(1);
    row->addWidget(splitRight_, 0, Qt::AlignVCenter);
    row->addWidget(splitDown_, 0, Qt::AlignVCenter);
    // The buttons act on a copy: an action may rebuild this header's content.
    close_->setAction([this] {
        const TerminalHeaderActions now = actions_;
        now.close();
    });
    splitRight_->setAction([this] {
        const TerminalHeaderActions now = actions_;
        now.split(true);
    });
    splitDown_->setAction([this] {
        const TerminalHeaderActions now = actions_;
        now.split(false);
    });
    setContent(folder, std::move(actions));
}

void TerminalHeader::setContent(const QString& folder, TerminalHeaderActions actions) {
    folder_ = folder;
    actions_ = std::move(actions);
    // The cast holds because the constructor makes folderLabel_ as a FolderLabel and nothing here
    // replaces it.
    static_cast<FolderLabel*>(folderLabel_)->setText(shownFolder());
}

QString TerminalHeader::shownFolder() const {
    // Stands in until a folder is known, so the label is not blank.
    return folder_.isEmpty() ? QStringLiteral("~") : folder_;
}

void TerminalHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves 2 points free above and below: a header 34 tall gets 30 points of glass.
    const QRectF glass = QRectF(rect()).adjusted(0, 2, 0, -2);
    BgGlass{Shape::roundedRect(12), Look::shared().palette().accent, false}.paint(p, glass);
}

}  // namespace ordivo
