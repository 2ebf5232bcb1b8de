#pragma once
// Reading a data file the game is given (a scene, a prefab, the catalogue, a scenario) whole.
// Only a regular file of a bounded size is read: a FIFO with no writer would hold the game for
// ever, and a device or a huge file would be read without end.
#include <cstdint>
#include <string>

namespace engine {

// True with the file's bytes in `out`; otherwise false with `error` saying why, in words that
// follow the path ("is a folder, not a file", "cannot be read (No such file or directory)").
bool readRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& out, std::string& error);

}  // namespace engine
