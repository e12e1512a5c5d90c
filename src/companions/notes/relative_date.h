#pragma once

#include <QDateTime>
#include <QString>

namespace ordivo {

// How long ago (or how far ahead) `date` is from `now`, in Spanish words as
// a list of notes shows it: the largest whole calendar unit that is not
// zero, with the named forms where the language has them ("ayer",
// "anteayer", "la semana pasada", "el mes pasado", "el año pasado", and
// ahead "mañana", "pasado mañana", ...). Under a second it is "ahora".
QString relativeDate(const QDateTime& date, const QDateTime& now);

}  // namespace ordivo
