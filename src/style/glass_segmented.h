#pragma once

#include <QAbstractButton>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace ordivo {

// What a segmented picker shows and what a click does, without pixels.
class GlassSegmentedModel {
  public:
    struct Option {
        QVariant value;
        QString label;
        QString symbol;
    };

    static constexpr qreal spacing = 2;
    static constexpr qreal padding = 3;
    static constexpr qreal wellRadius = 11;
    static constexpr qreal pillRadius = 9;
    static constexpr qreal cellMinimumHeight = 32;
    static constexpr qreal labelPadding = 14;
    static constexpr qreal labelPoints = 13;
    static constexpr qreal symbolSpacing = 6;

    const std::vector<Option>& options() const { return options_; }
    void setOptions(std::vector<Option> options) { options_ = std::move(options); }

    QVariant selection() const { return selection_; }
    void setSelection(const QVariant& value) { selection_ = value; }

    // The option whose value equals the selection; none when no option does.
    std::optional<int> selectedIndex() const;
    bool isSelected(int index) const { return selectedIndex() == index; }

    // A click on an option makes its value the selection, also when it
    // already is. Returns the value written; none for an index out of range.
    std::optional<QVariant> click(int index);

    // The width of each cell in a row `available` wide (padding and spacing
    // already taken off): each at least its natural width, the rest of the
    // row shared out so the cells come out as even as they can.
    static std::vector<qreal> cellWidths(const std::vector<qreal>& natural, qreal available);

  private:
    std::vector<Option> options_;
    QVariant selection_;
};

class GlassSegmented;

// One option of the picker: a plain button for clicks, keys and
// accessibility (its name is the option's label, its checked state the
// selection). The picker draws the well and the pill behind the cells.
class GlassSegmentCell : public QAbstractButton {
    Q_OBJECT
  public:
    GlassSegmentCell(GlassSegmented* picker, int index);
    int index() const { return index_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    GlassSegmented* picker_;
    int index_;
};

// A row of options on a well, the selected one on a pill that slides to the
// option clicked next.
class GlassSegmented : public QWidget {
    Q_OBJECT
  public:
    explicit GlassSegmented(QWidget* parent = nullptr);

    void setOptions(std::vector<GlassSegmentedModel::Option> options);
    const GlassSegmentedModel& model() const { return model_; }
    QVariant selection() const { return model_.selection(); }
    // A change from outside moves the pill at once; only clicks slide it.
    void setSelection(const QVariant& value);

    GlassSegmentCell* cell(int index) const;
    // The pill's rectangle as drawn now; none when no option is selected.
    std::optional<QRectF> pillRect() const { return pill_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  Q_SIGNALS:
    // Every click, with the value written (also when it did not change).
    void activated(const QVariant& value);
    // Only when the selection changed, by a click or from outside.
    void selectionChanged(const QVariant& value);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    friend class GlassSegmentCell;
    void clicked(int index);
    void moveFocus(int from, int step);
    void layoutCells();
    void placePill(bool animated);
    QRectF cellRect(int index) const;

    GlassSegmentedModel model_;
    std::vector<GlassSegmentCell*> cells_;
    std::optional<QRectF> pill_;
    QVariantAnimation* pillAnimation_;
};

}  // namespace ordivo
