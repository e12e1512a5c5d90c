#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

#include "clipboard/clip.h"
#include "clipboard/clip_actions.h"
#include "clipboard/clip_deck_model.h"

class QPainter;

namespace ordivo {

// One card of the clip fan: a header (source application, kind, pin, age),
// the clip's content by kind and, on the selected card, a row of chips for
// its actions and for saving it to Lumbra. Painted in the card's own
// coordinates; the fan places, turns and scales it.
class ClipCard {
  public:
    static constexpr qreal width = 168;
    static constexpr qreal height = 214;
    static constexpr qreal radius = 16;
    static constexpr qreal padding = 12;
    static constexpr qreal spacing = 8;
    static constexpr qreal chipHeight = 22;
    // The most rows of a files clip, and of a text.
    static constexpr int fileRows = 5;
    static constexpr int textLines = 9;
    // The selected card's scale.
    static constexpr qreal selectedScale = 1.06;

    // A button of the action row, or the saved mark (no action).
    struct Chip {
        QString symbol;
        // Shown only on a card with at most one action.
        QString title;
        QString help;
        std::optional<CardAction> action;
        QRectF rect;  // card coordinates
    };

    // `imageDir` is where image clips' PNG files are. The selected card's
    // actions are found from its clip unless given.
    ClipCard(const Clip& clip, bool selected, QString imageDir,
             std::optional<QList<ClipAction>> actions = std::nullopt);

    static QString kindSymbol(Clip::Kind kind);
    static QString actionSymbol(ClipAction::Case kind);
    // The tooltip of the n-th action's chip (1-based): the key that acts too.
    static QString chipHelp(const QString& title, int position);
    static QString lumbraHelp();
    static QString savedHelp();
    // The line under a files clip's rows; empty when every path has a row.
    static QString moreFiles(qsizetype paths);
    // How long ago the clip was copied, in short units ("hace 5 min");
    // both in seconds since 2001.
    static QString age(double date, double now);

    // The most of a text a card lays out: its first `textLines` lines, and
    // no more characters than the narrowest glyphs could put on them.
    static constexpr qsizetype shownLength = 1024;
    // The part of a text a card can show.
    static QString shownText(const QString& text);
    // The actions a card offers: those of what it shows of a text clip (a
    // copy of megabytes is never searched whole on the main thread).
    static QList<ClipAction> actionsShown(const Clip& clip);

    // The selected card's chips, laid out; none on other cards.
    QList<Chip> chips() const;
    // The card's frame in its own coordinates: (0, 0, width, height).
    static QRectF bounds() { return QRectF(0, 0, width, height); }

    // `image` is the clip's picture when it is an image clip and it could
    // be read; `now` the time its age is told from.
    void paint(QPainter& painter, const QImage& image, double now) const;
    // The clip's picture read from the clipboard folder; null when the clip
    // has none or the file is no image.
    QImage readImage() const;

  private:
    void paintHeader(QPainter& p, const QRectF& row, double now) const;
    void paintContent(QPainter& p, const QRectF& box, const QImage& image) const;
    void paintText(QPainter& p, const QRectF& box) const;
    void paintFiles(QPainter& p, const QRectF& box) const;
    void paintChips(QPainter& p) const;
    QRectF contentBox() const;

    Clip clip_;
    bool selected_;
    QString imageDir_;
    QList<ClipAction> actions_;
};

}  // namespace ordivo
