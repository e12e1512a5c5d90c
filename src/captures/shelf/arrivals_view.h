#pragma once

#include <QWidget>

#include "captures/shelf/capture_thumb.h"
#include "style/tween.h"

class QLabel;
class QStackedLayout;

namespace ordivo {

class Arrivals;
class SearchField;
class TileGrid;

// One download of the shelf: its picture fitted in the tile, its name cut in
// the middle so the extension shows, and the sub-folder it sits in below the
// downloads folder, if any.
class ArrivalThumb final : public FileTile {
    Q_OBJECT
  public:
    static constexpr int pictureHeight = 80;
    static constexpr int height = pictureHeight + 4 + 16 + 4 + 14;

    ArrivalThumb(const QString& path, const QString& root, QWidget* parent = nullptr);

    QString subFolder() const;
    QLabel* nameLabel() const { return name_; }
    // The folder label; null for a file directly in the downloads folder.
    QLabel* folderLabel() const { return folder_; }
    const ThumbPicture& picture() const { return picture_; }
    // The context menu's entries, in order.
    QStringList menuTitles() const;
    void runMenuEntry(const QString& title);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QString root_;
    ThumbPicture picture_;
    QLabel* name_;
    QLabel* folder_ = nullptr;
};

// The downloads tab of the shelf: a search box over the recent downloads'
// grid, a line when nothing matches, a quiet empty state when nothing came.
class ArrivalsView final : public QWidget {
    Q_OBJECT
  public:
    explicit ArrivalsView(QWidget* parent = nullptr);

    SearchField* search() const { return search_; }
    TileGrid* grid() const { return grid_; }
    // What shows under the search box: the grid, "no match" or the empty state.
    QWidget* shown() const;
    QStringList filtered() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();

    Arrivals& arrivals_;
    SearchField* search_;
    TileGrid* grid_;
    QLabel* noMatch_;
    QWidget* empty_;
    QStackedLayout* stack_;
};

// The empty state of a shelf tab: a large light symbol over a line.
QWidget* makeShelfEmptyState(const QString& symbol, const QString& text, QWidget* parent);
// A quiet line in the shelf's tertiary ink.
QLabel* makeShelfLabel(const QString& text, qreal points, QWidget* parent);

}  // namespace ordivo
