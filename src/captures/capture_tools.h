#pragma once

#include <QString>
#include <functional>

namespace ordivo {

// Tools on capture files.
namespace CaptureTools {

// The text of an image file, one recognised line per line in reading order
// (Spanish and English); "" when the file is no image or nothing is read.
// Runs off the main thread; `done` gets the text on the main loop.
void text(const QString& imagePath, std::function<void(QString)> done);

// The same, blocking, for any thread but the main one. Each thread keeps one
// recognition engine, made at its first call: making one costs far more
// than reading a screenshot.
QString textNow(const QString& imagePath);

}  // namespace CaptureTools

}  // namespace ordivo
