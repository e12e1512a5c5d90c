#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

namespace ordivo::gallery {

// One named view of the gallery and the states it is shown in. `make`
// builds a fresh widget already put into the state; the gallery lays it on a
// desktop backdrop, lets its animations settle and takes the picture.
struct View {
    QString name;
    QString description;
    QStringList states;
    std::function<QWidget*(const QString& state)> make;
};

const std::vector<View>& views();

// Puts a widget into the hovered or pressed state as the pointer would.
void hover(QWidget* widget);
void press(QWidget* widget);

}  // namespace ordivo::gallery
