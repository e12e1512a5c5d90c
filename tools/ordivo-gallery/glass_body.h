#pragma once

#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include "style/backgrounds.h"
#include "style/look.h"

namespace ordivo::gallery {

// A companion panel's glass with a body inside, as the panel draws it, with
// room around it for the glass's edge.
class GlassBody : public QWidget {
  public:
    explicit GlassBody(QSize content) {
        Look::shared().watch(this);
        setFixedSize(content + QSize(2 * kMargin, 2 * kMargin));
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(kMargin + 12, kMargin + 12, kMargin + 12, kMargin + 12);
    }
    void setBody(QWidget* body) { layout_->addWidget(body); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BgGlass{Shape::roundedRect(18), Look::shared().palette().accent, false}.paint(
            p, QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin));
    }

  private:
    static constexpr int kMargin = 18;
    QVBoxLayout* layout_;
};

}  // namespace ordivo::gallery
