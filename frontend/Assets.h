#pragma once
// Finding a named asset (a sound clip, a texture) in its folder. Names come from scene
// files, so a name is taken only as a plain relative name that stays inside the folder.
#include <optional>
#include <string>
#include <vector>

namespace frontend {

// Whether `name` may name a file inside an asset folder: letters, digits, " _-." and "/"
// between folder names; no "..", no absolute path, at most 200 characters.
bool safeAssetName(const std::string& name);

// The first existing file `dir/name<ext>` for the given extensions (an empty extension
// takes the name as it is); nothing when the name is unsafe or no such file exists.
std::optional<std::string> findAsset(const std::string& dir, const std::string& name,
                                     const std::vector<std::string>& extensions);

}  // namespace frontend
