#include "sdk/Mediation.h"

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"
#include "sdk/AdNetwork.h"

namespace sdk {

using engine::Log;

// ---------------------------------------------------------------- mediation

void AdNetwork::validateIntegration() const {
  std::string list;
  for (const auto& u : units_) list += (list.empty() ? "" : ", ") + u;
  Log::Info("ad network: integration check: local network, nothing to verify; units: " +
            (initialised ? list : std::string("none (not initialised)")));
}

void AdNetwork::init(const std::string& appKey, const std::vector<std::string>& adUnits) {
  if (!validAppKey(appKey)) {
    if (!refusedLogged_)
      Log::Info("ad network: not initialised: the app key is not 8 lowercase hexadecimal characters");
    refusedLogged_ = true;
    return;
  }
  initialised = true;
  for (const auto& u : adUnits) {
    if (u == units::kRewardedVideo || u == units::kInterstitial || u == units::kBanner)
      units_.insert(u);
    else
      Log::Warning("ad network: unknown ad unit \"" + u + "\"; ignored");
  }
  requestRewarded();
}

namespace {
AdError unitError(bool initialised, const char* unit) {
  return errorOf(kNotInitialised, initialised ? std::string("ad unit \"") + unit + "\" was not initialised" : "");
}
}  // namespace

void AdNetwork::loadBanner(BannerSize size, BannerPosition position) {
  if (!unitReady(units::kBanner)) {
    post([this, e = unitError(initialised, units::kBanner)] { events_.bannerLoadFailed.fire(e); });
    return;
  }
  bannerSize_ = size;
  bannerPosition_ = position;
  // Scene loads ask again and again; a request under way keeps its place, and the banner on
  // screen stays until its successor has arrived.
  if (banner_.loading) return;
  banner_.loading = true;
  const std::uint64_t serial = banner_.serial = ++serials_;
  after(NetworkSettings::active().latency, [this, serial] {
    if (banner_.serial != serial) return;
    banner_.loading = false;
    if (filled()) {
      banner_.creative = pick("banner");
      bannerLoaded_ = bannerVisible_ = true;
      ++bannersLoaded;
      post([this] { events_.bannerLoaded.fire(); });
    } else {
      post([this, e = noAnswer()] { events_.bannerLoadFailed.fire(e); });
    }
  });
}

void AdNetwork::displayBanner() {
  if (bannerLoaded_) bannerVisible_ = true;
  refreshMirrors();
}

void AdNetwork::hideBanner() {
  bannerVisible_ = false;
  refreshMirrors();
}

void AdNetwork::destroyBanner() {
  bannerLoaded_ = bannerVisible_ = false;
  banner_.loading = false;
  banner_.serial = ++serials_;
  refreshMirrors();
}

void AdNetwork::loadInterstitial() {
  if (!unitReady(units::kInterstitial)) {
    post([this, e = unitError(initialised, units::kInterstitial)] { events_.interstitialLoadFailed.fire(e); });
    return;
  }
  // One interstitial is kept: a request while one is ready or on its way changes nothing.
  if (interstitial_.ready || interstitial_.loading) return;
  interstitial_.loading = true;
  const std::uint64_t serial = interstitial_.serial = ++serials_;
  after(NetworkSettings::active().latency, [this, serial] {
    if (interstitial_.serial != serial) return;
    interstitial_.loading = false;
    if (filled()) {
      interstitial_.creative = pick("interstitial");
      interstitial_.ready = true;
      post([this] { events_.interstitialReady.fire(); });
    } else {
      post([this, e = noAnswer()] { events_.interstitialLoadFailed.fire(e); });
    }
  });
}

void AdNetwork::showInterstitial() {
  AdError e;
  if (!unitReady(units::kInterstitial))
    e = unitError(initialised, units::kInterstitial);
  else if (hasCover_)
    e = errorOf(kScreenBusy);
  else if (!interstitial_.ready)
    e = errorOf(kNothingToShow);
  if (e.code != 0) {
    post([this, e] { events_.interstitialShowFailed.fire(e); });
    return;
  }
  interstitial_.ready = false;
  ++interstitialsShown;
  Cover c;
  c.kind = AdKind::Interstitial;
  c.creative = interstitial_.creative;
  c.length = NetworkSettings::active().timeout;
  cover(c);
  post([this] { events_.interstitialOpened.fire(); });
  post([this] { events_.interstitialShowSucceeded.fire(); });
}

void AdNetwork::loadDemandOnlyInterstitial(const std::string& instanceId) {
  if (!initialised) {
    post([this, instanceId, e = errorOf(kNotInitialised)] { events_.demandOnlyLoadFailed.fire(instanceId, e); });
    return;
  }
  Slot& slot = demandOnly_[instanceId];
  if (slot.ready || slot.loading) return;
  slot.loading = true;
  const std::uint64_t serial = slot.serial = ++serials_;
  after(NetworkSettings::active().latency, [this, instanceId, serial] {
    Slot& s = demandOnly_[instanceId];
    if (s.serial != serial) return;
    s.loading = false;
    if (filled()) {
      s.creative = pick("interstitial");
      s.ready = true;
      post([this, instanceId] { events_.demandOnlyReady.fire(instanceId); });
    } else {
      post([this, instanceId, e = noAnswer()] { events_.demandOnlyLoadFailed.fire(instanceId, e); });
    }
  });
}

bool AdNetwork::isDemandOnlyInterstitialReady(const std::string& instanceId) const {
  auto it = demandOnly_.find(instanceId);
  return it != demandOnly_.end() && it->second.ready;
}

void AdNetwork::showDemandOnlyInterstitial(const std::string& instanceId) {
  AdError e;
  if (!initialised)
    e = errorOf(kNotInitialised);
  else if (hasCover_)
    e = errorOf(kScreenBusy);
  else if (!isDemandOnlyInterstitialReady(instanceId))
    e = errorOf(kNothingToShow);
  if (e.code != 0) {
    post([this, instanceId, e] { events_.demandOnlyShowFailed.fire(instanceId, e); });
    return;
  }
  Slot& slot = demandOnly_[instanceId];
  slot.ready = false;
  ++interstitialsShown;
  Cover c;
  c.kind = AdKind::Interstitial;
  c.creative = slot.creative;
  c.demandOnly = true;
  c.instanceId = instanceId;
  c.length = NetworkSettings::active().timeout;
  cover(c);
  post([this, instanceId] { events_.demandOnlyOpened.fire(instanceId); });
}

void AdNetwork::requestRewarded() {
  if (!unitReady(units::kRewardedVideo) || rewardedAvailable_ || rewardedLoading_) return;
  rewardedLoading_ = true;
  after(NetworkSettings::active().latency, [this] {
    rewardedLoading_ = false;
    if (filled()) {
      rewardedAvailable_ = true;
      post([this] { events_.rewardedAvailabilityChanged.fire(true); });
    } else {
      after(NetworkSettings::active().retry, [this] { requestRewarded(); });
    }
  });
}

void AdNetwork::showRewardedVideo(const std::string& placement) {
  AdError e;
  if (!unitReady(units::kRewardedVideo))
    e = unitError(initialised, units::kRewardedVideo);
  else if (hasCover_)
    e = errorOf(kScreenBusy);
  else if (!rewardedAvailable_)
    e = errorOf(kNothingToShow);
  if (e.code != 0) {
    post([this, e] { events_.rewardedShowFailed.fire(e); });
    return;
  }
  rewardedAvailable_ = false;
  ++rewardedShown;
  Cover c;
  c.kind = AdKind::Rewarded;
  c.creative = pick("video");
  c.placement = placement;
  c.length = NetworkSettings::active().video;
  cover(c);
  post([this] { events_.rewardedAvailabilityChanged.fire(false); });
  post([this] { events_.rewardedOpened.fire(); });
  post([this] { events_.rewardedStarted.fire(); });
}

void AdNetwork::cover(Cover c) {
  cover_ = std::move(c);
  hasCover_ = true;
  world().suspended = true;
  refreshMirrors();
}

void AdNetwork::uncover(bool finished) {
  const Cover c = cover_;
  hasCover_ = false;
  world().suspended = false;
  if (c.kind == AdKind::Rewarded) {
    if (finished) {
      post([this] { events_.rewardedEnded.fire(); });
      // Without client-side callbacks the reward goes to the publisher's server, not the device.
      if (clientSideCallbacks_) {
        ++rewardsPaid;
        post([this, p = Placement{c.placement}] { events_.rewardedRewarded.fire(p); });
      }
    }
    post([this] { events_.rewardedClosed.fire(); });
    requestRewarded();
  } else if (c.demandOnly) {
    post([this, id = c.instanceId] { events_.demandOnlyClosed.fire(id); });
  } else {
    post([this] { events_.interstitialClosed.fire(); });
  }
  refreshMirrors();
}

// ---------------------------------------------------------------- the mediation calls

void Mediation::setClientSideCallbacks(bool on) { AdNetwork::current().setClientSideCallbacks(on); }
std::string Mediation::advertiserId() {
  // The stand-in has no device behind it: the id a device reports with ad tracking limited.
  return "00000000-0000-0000-0000-000000000000";
}
void Mediation::validateIntegration() { AdNetwork::current().validateIntegration(); }
void Mediation::setUserId(const std::string& id) { AdNetwork::current().setUserId(id); }
void Mediation::init(const std::string& appKey, const std::vector<std::string>& adUnits) {
  AdNetwork::current().init(appKey, adUnits);
}
void Mediation::loadBanner(BannerSize size, BannerPosition position) {
  AdNetwork::current().loadBanner(size, position);
}
void Mediation::displayBanner() { AdNetwork::current().displayBanner(); }
void Mediation::hideBanner() { AdNetwork::current().hideBanner(); }
void Mediation::destroyBanner() { AdNetwork::current().destroyBanner(); }
void Mediation::loadInterstitial() { AdNetwork::current().loadInterstitial(); }
bool Mediation::isInterstitialReady() { return AdNetwork::current().isInterstitialReady(); }
void Mediation::showInterstitial() { AdNetwork::current().showInterstitial(); }
void Mediation::loadDemandOnlyInterstitial(const std::string& instanceId) {
  AdNetwork::current().loadDemandOnlyInterstitial(instanceId);
}
bool Mediation::isDemandOnlyInterstitialReady(const std::string& instanceId) {
  return AdNetwork::current().isDemandOnlyInterstitialReady(instanceId);
}
void Mediation::showDemandOnlyInterstitial(const std::string& instanceId) {
  AdNetwork::current().showDemandOnlyInterstitial(instanceId);
}
void Mediation::showRewardedVideo(const std::string& placement) { AdNetwork::current().showRewardedVideo(placement); }
bool Mediation::isRewardedVideoAvailable() { return AdNetwork::current().isRewardedVideoAvailable(); }
void Mediation::onApplicationPause(bool paused) { AdNetwork::current().setAppPaused(paused); }
MediationEvents& Mediation::events() { return AdNetwork::current().events(); }

}  // namespace sdk
