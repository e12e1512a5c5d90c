#pragma once

#include <QMargins>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/editor/edit_toolbar_model.h"

namespace ordivo {

class AppState;
class GlassButton;
class GlassSegmented;
class MiddleSwitch;
class MirrorButtons;
class TemplateMenu;
class ToolbarText;

// The glass capsule at the bottom of a screen while the layout is edited:
// the screen's name, the strip toggle, the mode picker, the hints or the
// grid tools, and "Listo". It reports its natural size through `onSize` at
// the first layout and whenever its content changes size; the toolbar panel
// places itself from that.
class EditToolbar : public QWidget {
    Q_OBJECT
  public:
    using SizeHandler = std::function<void(QSizeF size)>;
    EditToolbar(AppState& state, const QString& screenKey, SizeHandler onSize,
                QWidget* parent = nullptr);

    // Room around the capsule for its shadow, beyond the 8 points the
    // toolbar always leaves. The reported size includes it; a hosting
    // FloatingPanel is given it as its shadow margins, so where nothing
    // blends translucent windows the panel cuts it away again.
    static QMargins shadowRoom();

    const EditToolbarModel& model() const { return model_; }
    GlassButton* stripButton() const { return strip_; }
    GlassSegmented* modePicker() const { return picker_; }
    QWidget* gridTools() const { return tools_; }
    GlassButton* splitColumnsButton() const { return splitColumns_; }
    GlassButton* splitRowsButton() const { return splitRows_; }
    GlassButton* mergeButton() const { return merge_; }
    GlassButton* doneButton() const { return done_; }
    // The hint shown now; empty while the grid tools are shown.
    QString hint() const;

    // The size reported to the panel: the capsule's natural size, the
    // 8 points around it and the shadow room.
    QSizeF reportedSize() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

  private:
    QWidget* makeGridTools();
    // Brings every part in line with AppState.
    void refresh();
    void reportSize(bool always);
    // The room the hosting panel leaves for the shadow now.
    QMargins room() const;
    // The room and the 8 points always left around the capsule.
    QMargins around() const;
    QRectF capsuleRect() const;
    void placeContent();

    EditToolbarModel model_;
    SizeHandler onSize_;
    std::optional<QSizeF> reported_;
    QWidget* capsule_;
    ToolbarText* screenLabel_;
    GlassButton* strip_;
    GlassSegmented* picker_;
    MiddleSwitch* middle_;
    ToolbarText* windowsHint_;
    ToolbarText* stripHint_;
    QWidget* tools_;
    TemplateMenu* templates_ = nullptr;
    MirrorButtons* mirror_ = nullptr;
    GlassButton* splitColumns_ = nullptr;
    GlassButton* splitRows_ = nullptr;
    GlassButton* merge_ = nullptr;
    GlassButton* done_;
};

}  // namespace ordivo
