#include "game/menus/BusSelectionScriptNew.h"

#include <algorithm>
#include <array>

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "game/ads/AdRequests.h"
#include "game/menus/MenuSupport.h"
#include "game/progress/ClickSound.h"
#include "game/progress/StoredChoices.h"

namespace game {

using engine::Log;

namespace {
constexpr int kFirstBus = 1;
constexpr int kLastBus = 4;
// What one watched garage video pays.
constexpr int kVideoReward = 500;
// Bus 3 gives "Bus3Status". Under that key 1 means owned and 0 means locked.
std::string statusKey(int bus) { return "Bus" + std::to_string(bus) + "Status"; }
}  // namespace

// The camera spots in front of the four parking bays of the standard garage.
const std::vector<float> BusSelectionScriptNew::kCameraZ = {536.86f, 542.08f, 548.46f, 555.9617f};
// Pairs with kCameraZ by index, bus 1 first: bus 3 stands at x -102.14, z 548.46. A change to the
// row has to touch both lists.
const std::vector<float> BusSelectionScriptNew::kCameraX = {-120.11f, -110.15f, -102.14f, -88.89232f};

// Nothing polls the balance, so the handlers that change the cash rewrite this text themselves.
void BusSelectionScriptNew::Awake() { cashText->text = " " + std::to_string(store().GetInt("UserCash")); }

void BusSelectionScriptNew::Start() {
  currentBus = 1;
  // The camera spots belong to the garage's layout, so the scene may move them; a list that
  // does not name one spot per bus falls back to the garage the game ships with.
  if (myval.size() != kLastBus || myxval.size() != kLastBus) {
    Log::Warning(gameObject().path() + ": myval and myxval need " + std::to_string(kLastBus) +
                 " camera spots each; using the standard garage's");
    myval = kCameraZ;
    myxval = kCameraX;
  }
  world().time().timeScale = 1;
  HideAllInfo();
  busInfo5->SetActive(true);
  Bus5->SetActive(true);
  loading->SetActive(false);
  NextButtonTextCalled->SetActive(false);
  bays_.clear();
  for (BusRotation* r : world().findObjectsOfType<BusRotation>())
    bays_.emplace_back(&r->transform(), r->transform().localRotation);
}

void BusSelectionScriptNew::turnOnlyTheBusOnShow() {
  for (auto& [bay, parked] : bays_) {
    auto* spin = bay->gameObject().GetComponent<BusRotation>();
    if (spin == nullptr) continue;
    // The bay whose model is the bus on show: model(n) sits on bay n.
    const bool onShow = &model(currentBus).transform() == bay || model(currentBus).transform().parent() == bay;
    if (onShow == spin->enabled()) continue;
    spin->setEnabled(onShow);
    if (!onShow) bay->localRotation = parked;
  }
}

void BusSelectionScriptNew::Update() {
  engine::Transform& cam = *Cam;
  const engine::Vec3 p = cam.localPosition;
  const float s = std::clamp(10.0f * time().deltaTime, 0.0f, 1.0f);
  const float w = 3 * s * s - 2 * s * s * s;
  const int spot = currentBus - 1;
  cam.localPosition = {p.x + (engine::at(myxval, spot, "myxval") - p.x) * w, p.y,
                       p.z + (engine::at(myval, spot, "myval") - p.z) * w};

  // While a dialog is open the arrows stay hidden: browsing behind a buy dialog would buy
  // another bus than the one the player agreed to.
  const bool dialogOpen = BuyDialog->activeSelf() || NotEnoughCashDialog->activeSelf();
  leftButton->SetActive(!dialogOpen && currentBus != kFirstBus);
  rightButton->SetActive(!dialogOpen && currentBus != kLastBus);
  turnOnlyTheBusOnShow();

  if (ads::rewardedVideoAvailable(world())) {
    VideoButton->SetActive(true);
  } else {
    VideoButton->SetActive(false);
    rewardedNote->gameObject().SetActive(false);
  }
}

// Bus numbers start at 1 while the object names start at Bus5: bus 3 reads index 2, which is Bus7.
// info() maps its panels the same way, so both arrays must keep the same order.
engine::SceneObject& BusSelectionScriptNew::model(int bus) {
  const std::array<engine::ObjectRef*, 4> models{&Bus5, &Bus6, &Bus7, &Bus8};
  return **engine::at(models, bus - 1, "bus models");
}

engine::SceneObject& BusSelectionScriptNew::info(int bus) {
  const std::array<engine::ObjectRef*, 4> panels{&busInfo5, &busInfo6, &busInfo7, &busInfo8};
  return **engine::at(panels, bus - 1, "bus information panels");
}

// Bus 1 is never sold and has no entry, so the list starts with bus 2: bus 4 reads index 2. Bus 1
// would ask for index -1, so it must not be passed.
int BusSelectionScriptNew::priceOf(int bus) const { return engine::at(busPrices, bus - 2, "busPrices"); }

void BusSelectionScriptNew::RightButtonClicked() {
  playClickSound(*this);
  // The arrow is hidden on the last bus; a press that still arrives must not leave the row.
  if (currentBus >= kLastBus) return;
  // The bus being left stays active, so it remains in view while the camera glides away from it.
  model(currentBus + 1).SetActive(true);
  HideAllInfo();
  info(currentBus + 1).SetActive(true);
  // Moves only after the new model and panel are on; from here Update steers the camera to the new
  // spot.
  currentBus += 1;
  BusStatus(currentBus);
}

void BusSelectionScriptNew::LeftButtonClicked() {
  playClickSound(*this);
  if (currentBus <= kFirstBus) return;
  model(currentBus - 1).SetActive(true);
  HideAllInfo();
  info(currentBus - 1).SetActive(true);
  currentBus -= 1;
  BusStatus(currentBus);
}

// Shows whether a bus is owned or for sale. Bus 1 returns before the store is read, since it needs
// no purchase.
void BusSelectionScriptNew::BusStatus(int busNumber) {
  if (busNumber == kFirstBus) {
    Locked->SetActive(false);
    BuyButton->SetActive(false);
    BusPriceText->text.clear();
    return;
  }
  // Any value other than 0 or 1 leaves the lock, button and price as the previously shown bus had
  // them.
  const int status = store().GetInt(statusKey(busNumber));
  if (status == 1) {
    Locked->SetActive(false);
    BuyButton->SetActive(false);
    BusPriceText->text.clear();
  } else if (status == 0) {
    Locked->SetActive(true);
    BuyButton->SetActive(true);
    BusPriceText->text = std::to_string(priceOf(busNumber)) + "XP";
  } else {
    Log::Info(statusKey(busNumber) + " holds " + std::to_string(status) + "; display unchanged");
  }
}

void BusSelectionScriptNew::BuyButtonClicked() {
  playClickSound(*this);
  // Cash equal to the price is enough; only a smaller balance opens the refusal.
  if (store().GetInt("UserCash") < priceOf(currentBus))
    NotEnoughCashDialog->SetActive(true);
  else
    BuyDialog->SetActive(true);
  HideLockedButtons();
}

void BusSelectionScriptNew::YesButtonClickedBuyDialog() {
  playClickSound(*this);
  BuyDialog->SetActive(false);
  leftButton->SetActive(true);
  rightButton->SetActive(true);
  store().SetInt(statusKey(currentBus), 1);
  const int cash = stored::addCash(store(), -static_cast<long long>(priceOf(currentBus)));
  cashText->text = std::to_string(cash);
  BusPriceText->text.clear();
  Log::Info("bought bus " + std::to_string(currentBus));
}

void BusSelectionScriptNew::NoButtonClickedBuyDialog() {
  playClickSound(*this);
  BuyDialog->SetActive(false);
  ShowLockedButtons();
}

void BusSelectionScriptNew::OkButtonNotEnoughCash() {
  playClickSound(*this);
  NotEnoughCashDialog->SetActive(false);
  ShowLockedButtons();
}

// Only asks for the video; the cash is added by RewardGive.
void BusSelectionScriptNew::ShowRewardedAd() { ads::requestRewardedVideo("BusSelection"); }

void BusSelectionScriptNew::RewardGive() {
  const int cash = stored::addCash(store(), kVideoReward);
  cashText->text = std::to_string(cash);
}

void BusSelectionScriptNew::UnLockEveryThing() {
  for (int bus = 2; bus <= 5; ++bus) store().SetInt(statusKey(bus), 1);
  // Redraws the bus on show, which would otherwise keep its lock and price until the player
  // browsed.
  BusStatus(currentBus);
  unlockAll->SetActive(false);
}

void BusSelectionScriptNew::Cheat() {
  for (int bus = 1; bus <= 5; ++bus) store().SetInt(statusKey(bus), 1);
}

void BusSelectionScriptNew::SelectButtonClicked() {
  playClickSound(*this);
  // A bus not yet owned leads into the buying dialogs instead of the game. Bus 1 passes whatever
  // its stored flag says.
  if (store().GetInt(statusKey(currentBus)) != 1 && currentBus != kFirstBus) {
    BuyButtonClicked();
    return;
  }
  store().SetInt("SelectedBus", currentBus);
  loading->SetActive(true);
  if (world().platform().isMobile()) {
    Log::Info("garage: interstitial and native ad requested");
    ads::requestInterstitial();
    ads::showNativeAd();
  }
  StartCoroutine(LoadYourAsyncScene());
}

// Loads no scene itself: the callback given to the loading bar reveals the next control, and
// CallNexttoGamePlay does the loading.
engine::Routine BusSelectionScriptNew::LoadYourAsyncScene() {
  return menus::fillLoadingBar(loading, [this] { NextAButtonActive(); });
}

void BusSelectionScriptNew::NextAButtonActive() { NextButtonTextCalled->SetActive(true); }

void BusSelectionScriptNew::CallNexttoGamePlay() {
  // Takes down the native ad that SelectButtonClicked put up, under the same platform test.
  if (world().platform().isMobile()) ads::hideNativeAd();
  world().LoadScene("GamePlay");
}

void BusSelectionScriptNew::BackButtonClicked() {
  playClickSound(*this);
  world().LoadScene("LevelSelection");
}

void BusSelectionScriptNew::HideAllInfo() {
  for (int bus = kFirstBus; bus <= kLastBus; ++bus) info(bus).SetActive(false);
}

void BusSelectionScriptNew::HideAllBuses() {
  for (int bus = kFirstBus; bus <= kLastBus; ++bus) model(bus).SetActive(false);
}

// Clears the screen behind a dialog. Update keeps the arrows hidden while the dialog is open, but
// the lock and buy button stay hidden until ShowLockedButtons or BusStatus brings them back.
void BusSelectionScriptNew::HideLockedButtons() {
  BuyButton->SetActive(false);
  Locked->SetActive(false);
  leftButton->SetActive(false);
  rightButton->SetActive(false);
}

void BusSelectionScriptNew::ShowLockedButtons() {
  BuyButton->SetActive(true);
  Locked->SetActive(true);
  leftButton->SetActive(true);
  rightButton->SetActive(true);
}

void BusSelectionScriptNew::nextButtonClicked() {}

void BusSelectionScriptNew::describe(engine::Kind<BusSelectionScriptNew>& k) {
  using B = BusSelectionScriptNew;
  // The registered names are separate strings, so renaming a member does not rename its entry
  // here.
  k.field("cashText", &B::cashText)
      .field("BuyButton", &B::BuyButton)
      .field("Locked", &B::Locked)
      .field("busPrices", &B::busPrices)
      .field("BusPriceText", &B::BusPriceText)
      .field("BuyDialog", &B::BuyDialog)
      .field("NotEnoughCashDialog", &B::NotEnoughCashDialog)
      .field("leftButton", &B::leftButton)
      .field("rightButton", &B::rightButton)
      .field("VideoButton", &B::VideoButton)
      .field("Bus5", &B::Bus5)
      .field("Bus6", &B::Bus6)
      .field("Bus7", &B::Bus7)
      .field("Bus8", &B::Bus8)
      .field("busInfo5", &B::busInfo5)
      .field("busInfo6", &B::busInfo6)
      .field("busInfo7", &B::busInfo7)
      .field("busInfo8", &B::busInfo8)
      .state("currentBus", &B::currentBus)
      .field("unlockAll", &B::unlockAll)
      .field("rewardedNote", &B::rewardedNote)
      .field("Cam", &B::Cam)
      .field("myval", &B::myval)
      .field("myxval", &B::myxval)
      .field("loading", &B::loading)
      .field("NextButtonTextCalled", &B::NextButtonTextCalled)
      .state("currentlevel", &B::currentlevel)
      .op("LeftButtonClicked", &B::LeftButtonClicked)
      .op("RightButtonClicked", &B::RightButtonClicked)
      .op("BusStatus", &B::BusStatus)
      .op("BuyButtonClicked", &B::BuyButtonClicked)
      .op("YesButtonClickedBuyDialog", &B::YesButtonClickedBuyDialog)
      .op("NoButtonClickedBuyDialog", &B::NoButtonClickedBuyDialog)
      .op("OkButtonNotEnoughCash", &B::OkButtonNotEnoughCash)
      .op("SelectButtonClicked", &B::SelectButtonClicked)
      .op("CallNexttoGamePlay", &B::CallNexttoGamePlay)
      .op("BackButtonClicked", &B::BackButtonClicked)
      .op("ShowRewardedAd", &B::ShowRewardedAd)
      .op("RewardGive", &B::RewardGive)
      .op("UnLockEveryThing", &B::UnLockEveryThing)
      .op("Cheat", &B::Cheat)
      .op("HideAllInfo", &B::HideAllInfo)
      .op("HideAllBuses", &B::HideAllBuses)
      .op("HideLockedButtons", &B::HideLockedButtons)
      .op("ShowLockedButtons", &B::ShowLockedButtons)
      .op("nextButtonClicked", &B::nextButtonClicked);
}

// Scaling by the frame time keeps the turning speed the same at any frame rate.
void BusRotation::Update() { transform().rotate({0, 1, 0}, 30 * time().deltaTime); }

void BusRotation::describe(engine::Kind<BusRotation>&) {}

}  // namespace game
