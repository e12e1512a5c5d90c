#pragma once

#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>

namespace ordivo {

class AppState;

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

  private:
    AppState& state_;
    QString screenKey_;
    SizeHandler onSize_;
};

}  // namespace ordivo
