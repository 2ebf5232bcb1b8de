#include "sdk/NativeAds.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/Registry.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "sdk/AdNetwork.h"

namespace sdk {

// ---------------------------------------------------------------- native ads

void AdNetwork::loadNative(const std::shared_ptr<NativeAdLoader>& loader) {
  if (loader->adUnitId().empty()) {
    const AdError e = errorOf(kMissingUnitId);
    post([loader, e] {
      loader->onAdFailedToLoad.fire(*loader, {"Error " + std::to_string(e.code) + ": " + e.description});
    });
    return;
  }
  after(NetworkSettings::active().latency, [this, loader] {
    if (!filled()) {
      const AdError e = noAnswer();
      post([loader, e] {
        loader->onAdFailedToLoad.fire(*loader, {"Error " + std::to_string(e.code) + ": " + e.description});
      });
      return;
    }
    auto ad = std::make_shared<NativeAd>();
    const Creative c = pick("native");
    ad->headline_ = c.title;
    ad->body_ = c.body;
    ad->callToAction_ = c.callToAction;
    ad->link_ = c.link;
    const std::string base = "sdk:native/" + std::to_string(++serials_) + "/";
    for (int i = 0; i < NetworkSettings::active().images; ++i) {
      const std::string name = base + "image" + std::to_string(i);
      auto img = keepImage(name, nativePicture(c.product, i));
      ad->images_.push_back({Texture2D{name, img->width, img->height}, img});
    }
    auto logo = keepImage(base + "adchoices", adChoicesPicture());
    ad->logo_ = {Texture2D{base + "adchoices", logo->width, logo->height}, logo};
    ++nativeAdsLoaded;
    post([loader, ad] { loader->onNativeAdLoaded.fire(*loader, NativeAdEventArgs{ad}); });
  });
}

bool AdNetwork::registerNative(const std::shared_ptr<NativeAd>& ad, engine::SceneObject& obj, Role role) {
  if (obj.destroyed()) return false;
  std::erase_if(registrations_, [](const Registration& r) { return !r.obj; });
  auto it = std::find_if(registrations_.begin(), registrations_.end(),
                         [&](const Registration& r) { return r.obj.get() == &obj; });
  if (it != registrations_.end()) {
    it->ad = ad;
    it->role = role;
  } else {
    registrations_.push_back({engine::ObjectRef(&obj), ad, role});
  }
  if (obj.GetComponent<NativeAdTrigger>() == nullptr) {
    obj.AddComponent<NativeAdTrigger>();
    auto* button = obj.GetComponent<engine::Button>();
    if (button == nullptr) button = &obj.AddComponent<engine::Button>();
    engine::UIBinding b;
    b.call = obj.path() + ":NativeAdTrigger.Click";
    b.target.reset(&obj);
    b.kind = "NativeAdTrigger";
    b.op = "Click";
    button->onClick.push_back(b);
  }
  return true;
}

void AdNetwork::nativeClicked(engine::SceneObject& obj) {
  for (const Registration& r : registrations_) {
    if (r.obj.get() != &obj) continue;
    if (r.role == Role::CallToAction) {
      ++adClicks;
      openLink(r.ad->link());
    } else {
      openLink("https://example.com/adchoices");
    }
    return;
  }
}

std::vector<Texture2D> NativeAd::imageTextures() const {
  std::vector<Texture2D> out;
  for (const auto& i : images_) out.push_back(i.first);
  return out;
}

Texture2D NativeAd::adChoicesLogoTexture() const { return logo_.first; }

bool NativeAd::registerAdChoicesLogoObject(engine::SceneObject& obj) {
  return AdNetwork::current().registerNative(shared_from_this(), obj, AdNetwork::Role::AdChoices);
}

bool NativeAd::registerCallToActionObject(engine::SceneObject& obj) {
  return AdNetwork::current().registerNative(shared_from_this(), obj, AdNetwork::Role::CallToAction);
}

std::shared_ptr<NativeAdLoader> NativeAdLoader::create(const std::string& adUnitId, NativeAdType type) {
  return std::make_shared<NativeAdLoader>(adUnitId, type);
}

void NativeAdLoader::loadAd(const AdRequest& /*request*/) { AdNetwork::current().loadNative(shared_from_this()); }

void NativeAdTrigger::Click() { AdNetwork::current().nativeClicked(gameObject()); }

void NativeAdTrigger::describe(engine::Kind<NativeAdTrigger>& k) { k.op("Click", &NativeAdTrigger::Click); }

}  // namespace sdk
