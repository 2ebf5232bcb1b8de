#pragma once
// Keys, named axes, the pointer and the device's acceleration, as one frame sees them.
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/Math.h"

namespace engine {

class Input {
 public:
  // Key names are plain words: "Escape", "C", "F", "UpArrow", "Space", "Mouse0".
  bool GetKeyDown(const std::string& key) const { return down_.count(key) != 0; }
  bool GetKey(const std::string& key) const { return held_.count(key) != 0; }
  bool GetKeyUp(const std::string& key) const { return up_.count(key) != 0; }
  bool GetMouseButtonDown(int b) const { return GetKeyDown("Mouse" + std::to_string(b)); }
  bool GetMouseButton(int b) const { return GetKey("Mouse" + std::to_string(b)); }
  bool GetMouseButtonUp(int b) const { return GetKeyUp("Mouse" + std::to_string(b)); }
  // "Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel".
  float GetAxis(const std::string& axis) const;

  Vec2 mousePosition{0, 0};  // pixels, origin bottom-left
  Vec2 mouseDelta{0, 0};     // this frame
  float scroll = 0;          // this frame
  Vec3 acceleration{0, 0, -1};
  int touchCount = 0;

  // Fed by the front end and the scenario runner.
  void keyDown(const std::string& key);
  void keyUp(const std::string& key);
  void setAxis(const std::string& axis, float value) { axes_[axis] = value; }
  void clearAxis(const std::string& axis) { axes_.erase(axis); }
  // Frame boundary: this frame's transitions and deltas end.
  void endFrame();
  void releaseAll();

 private:
  std::unordered_set<std::string> held_, down_, up_;
  std::unordered_map<std::string, float> axes_;
};

}  // namespace engine
