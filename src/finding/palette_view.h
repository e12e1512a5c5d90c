#pragma once

#include <QMargins>
#include <QWidget>

#include "finding/palette_view_model.h"

class QLineEdit;

namespace ordivo {

class PaletteList;
class SearchRow;

// What the palette panel shows: the search row with the slot chip, the list
// of matching entries and a footer of key hints, on the glass. Typing
// filters, ↑ and ↓ move the selection, ↩ or a click runs the selected
// entry, esc closes. It keeps only the state of what is typed and selected;
// everything it runs comes in with the entries.
class PaletteView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int glassWidth = 524, glassHeight = 384;
    // Around the glass, inside the panel: the room its shadow falls in,
    // whole, so that the shadow fades out before the panel's edge.
    static QMargins shadowRoom();

    explicit PaletteView(PaletteViewModel::Input input, QWidget* parent = nullptr);
    ~PaletteView() override;

    const PaletteViewModel& model() const { return model_; }
    // New window entries; the query, the selection and the focus stay.
    void setWindows(QList<PaletteAction> windows);

    QLineEdit* searchField() const;
    // The list's surface, where the rows are drawn and clicked.
    QWidget* listSurface() const;
    // A row's rectangle on that surface, as scrolled now.
    QRect rowRect(int row) const;

    // The glass and its whole shadow room.
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* makeFooter();
    // The room left for the shadow now: none in a panel that gets no shadow.
    QMargins room() const;

    PaletteViewModel model_;
    SearchRow* search_;
    PaletteList* list_;
};

}  // namespace ordivo
