#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <vector>

namespace ordivo {

// Tools on capture files.
namespace CaptureTools {

// The text of an image file, one recognised line per line in reading order
// (Spanish and English); "" when the file is no image or nothing is read.
// Runs off the main thread; `done` gets the text on the main loop.
void text(const QString& imagePath, std::function<void(QString)> done);

// The same, blocking, for any thread but the main one. Recognitions borrow
// one of at most two shared engines (making one costs far more than reading
// a screenshot, and each holds about 25 MB); engines left unused for a
// minute of the platform's clock are freed.
QString textNow(const QString& imagePath);

// How many recognition engines exist now, idle or lent.
int enginesHeld();

// One recognised word and where it lies in the picture, in pixels.
struct Word {
    QString text;
    QRect box;
    int line = 0;  // the number of its line, counted in reading order
};

// The words of an image file in reading order; none when nothing is read.
// Blocking, for any thread but the main one, with the engine of textNow.
std::vector<Word> wordsNow(const QString& imagePath);
// The same off the main thread; `done` gets them on the main loop.
void words(const QString& imagePath, std::function<void(std::vector<Word>)> done);

}  // namespace CaptureTools

}  // namespace ordivo
