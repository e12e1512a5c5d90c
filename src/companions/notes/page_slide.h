#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "style/tween.h"

namespace ordivo {

// The change from one screen of a view to the next: the page that leaves
// slides out towards one edge and fades while the page that comes slides in
// from the other edge and appears, on the snappy motion. It shows pictures
// of the two pages over the view and hides the real incoming page until it
// stands in place, then shows it and removes itself.
class PageSlide : public QWidget {
    Q_OBJECT
  public:
    // `fromTrailing`: the new page comes in from the trailing edge (going
    // deeper, as into a note); otherwise from the leading edge.
    // None when the view is not on screen: then it just switches.
    static PageSlide* run(QWidget* view, QWidget* leaving, QWidget* coming, bool fromTrailing);
    // Stops where it is and goes, leaving the pages as they are: the next
    // change of screen takes over.
    void abandon();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    PageSlide(QWidget* view, QPixmap leaving, QWidget* coming, bool fromTrailing);
    void finish();

    QPixmap leaving_;
    QPixmap coming_;
    QPointer<QWidget> comingPage_;
    int direction_;
    Tween<double> progress_;
};

}  // namespace ordivo
