#pragma once

#include <QString>
#include <optional>

#include "menu/key_mixer.h"

namespace ordivo {

// Reads a whole RIFF/WAVE file of 8-, 16-, 24- or 32-bit integer PCM or
// 32-bit float samples into memory as floats in [-1, 1]; none when the file
// cannot be opened or is not such a file.
std::optional<SoundBuffer> readWav(const QString& path);

}  // namespace ordivo
