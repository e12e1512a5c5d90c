#pragma once

#include <QString>
#include <vector>

#include "platform/audio_output.h"

namespace ordivo {

// The two short alert sounds: "Pop" when something went well, "Basso" when
// it failed. They are synthesised for the format of the platform's one
// output stream and laid over whatever it plays, so they sound beside the
// key clicks without taking the stream from them.
namespace SystemSound {

enum Name { pop, basso };

// "Pop" or "Basso".
QString name(Name sound);
// The sound's samples, interleaved in `format`.
std::vector<float> samples(Name sound, const AudioFormat& format);
// Plays the sound once on the current platform's output, opening the
// stream when nothing keeps it open; silent when no device can play it.
void play(Name sound);

}  // namespace SystemSound

}  // namespace ordivo
