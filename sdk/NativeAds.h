#pragma once
// The native-ad SDK as the game calls it: a loader for one ad unit and the unified format,
// its loaded and failed-to-load events, and the loaded ad's texts, generated images and the
// registration of the scene objects that act as its AdChoices logo and its call-to-action.
#include <memory>
#include <string>
#include <vector>

#include "sdk/Event.h"

namespace engine {
class SceneObject;
}

namespace sdk {

struct GeneratedImage;

// An image the SDK made for an ad. A raw image shows it by `name`; the front end asks the
// network for the pixels (AdNetwork::image).
struct Texture2D {
  std::string name;
  int width = 0;
  int height = 0;
};

class NativeAd : public std::enable_shared_from_this<NativeAd> {
 public:
  const std::string& headline() const { return headline_; }
  const std::string& body() const { return body_; }
  const std::string& callToAction() const { return callToAction_; }
  const std::string& link() const { return link_; }
  std::vector<Texture2D> imageTextures() const;
  Texture2D adChoicesLogoTexture() const;
  // Clicks on the object then open the AdChoices page or the ad's link through the platform.
  // False when the object is gone.
  bool registerAdChoicesLogoObject(engine::SceneObject& obj);
  bool registerCallToActionObject(engine::SceneObject& obj);

 private:
  friend class AdNetwork;
  std::string headline_, body_, callToAction_, link_;
  std::vector<std::pair<Texture2D, std::shared_ptr<const GeneratedImage>>> images_;
  std::pair<Texture2D, std::shared_ptr<const GeneratedImage>> logo_;
};

enum class NativeAdType { Unified };

struct AdRequest {};

struct NativeAdEventArgs {
  std::shared_ptr<NativeAd> nativeAd;
};
struct AdFailedToLoadEventArgs {
  std::string message;
};

class NativeAdLoader : public std::enable_shared_from_this<NativeAdLoader> {
 public:
  static std::shared_ptr<NativeAdLoader> create(const std::string& adUnitId, NativeAdType type);
  // The answer arrives through one of the two events after the network's latency; the
  // network keeps the loader until then.
  void loadAd(const AdRequest& request);
  const std::string& adUnitId() const { return unitId_; }
  NativeAdType adType() const { return type_; }

  Event<NativeAdLoader&, const NativeAdEventArgs&> onNativeAdLoaded{"native ad loaded"};
  Event<NativeAdLoader&, const AdFailedToLoadEventArgs&> onAdFailedToLoad{"native ad failed to load"};

  NativeAdLoader(std::string unitId, NativeAdType type) : unitId_(std::move(unitId)), type_(type) {}

 private:
  std::string unitId_;
  NativeAdType type_;
};

}  // namespace sdk
