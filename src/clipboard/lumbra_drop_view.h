#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "clipboard/lumbra.h"
#include "clipboard/lumbra_drop_controller.h"

class QImage;
class QMimeData;

namespace ordivo {

// The drop panel's content: a symbol, a title and a line under it for the
// status, inside a dashed outline on glass. It is the drop target and takes
// the keys: Esc closes, Ctrl+V sends what is copied.
class LumbraDropView final : public QWidget {
    Q_OBJECT
  public:
    using Send = std::function<void(QList<Lumbra::Item>)>;
    using Dismiss = std::function<void()>;
    using Status = LumbraDropModel::Status;

    // Room around the glass for its shadow, where a compositor shows it:
    // the whole shadow, so that it fades out before the panel's edge.
    static QMargins shadowRoom();

    LumbraDropView(LumbraDropModel& model, Send send, Dismiss dismiss, QWidget* parent = nullptr);

    // What the view shows for a status.
    static QString symbol(const Status& status);
    static QString title(const Status& status);
    static QString subtitle(const Status& status);
    static QString hint();

    // The items of a drop: each address a file (by the file rule) or a
    // link; without addresses the image as "Soltado.png", else the text as
    // it came.
    static QList<Lumbra::Item> items(const QMimeData& data);
    // The image encoded as PNG; none when it is null or cannot be encoded.
    static std::optional<QByteArray> pngOf(const QImage& image);

    // True while a drag with something to send hovers over the view.
    bool targeted() const { return targeted_; }
    void setTargeted(bool targeted);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // The room the glass leaves for its shadow in the panel it is in now.
    QMargins room() const;
    void paintStack(QPainter& painter, const QRectF& area) const;

    LumbraDropModel& model_;
    Send send_;
    Dismiss dismiss_;
    bool targeted_ = false;
};

}  // namespace ordivo
