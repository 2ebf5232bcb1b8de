#pragma once
// The game's sounds are synthesised, not recorded: tools/gensounds writes them as files for
// the desktop build, and the browser build makes each one when it is first played rather
// than download two megabytes of WAV.
#include <string>
#include <vector>

namespace frontend {

// click, levelcomplete, levelfail, engine, menumusic, gameplaymusic, horn, door, brake.
const std::vector<std::string>& synthesisedSoundNames();

// The sound `name` as a WAV file's bytes (16-bit mono PCM at 44.1 kHz); empty when `name`
// is not one of ours.
std::vector<unsigned char> synthesiseWav(const std::string& name);

}  // namespace frontend
