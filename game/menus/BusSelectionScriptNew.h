#pragma once
// The garage: browse the four buses while the camera glides between their parking spots,
// buy one with cash, earn cash with a rewarded video, and pick the bus to drive.
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace game {

class BusSelectionScriptNew : public engine::Component {
 public:
  static const std::vector<float> kCameraZ;
  static const std::vector<float> kCameraX;
  engine::Ref<engine::Text> cashText;
  engine::ObjectRef BuyButton;
  engine::ObjectRef Locked;
  std::vector<int> busPrices;
  engine::Ref<engine::Text> BusPriceText;
  engine::ObjectRef BuyDialog;
  engine::ObjectRef NotEnoughCashDialog;
  engine::ObjectRef leftButton;
  engine::ObjectRef rightButton;
  engine::ObjectRef VideoButton;
  engine::ObjectRef Bus5;
  engine::ObjectRef Bus6;
  engine::ObjectRef Bus7;
  engine::ObjectRef Bus8;
  engine::ObjectRef busInfo5;
  engine::ObjectRef busInfo6;
  engine::ObjectRef busInfo7;
  engine::ObjectRef busInfo8;
  engine::ObjectRef unlockAll;
  engine::Ref<engine::Text> rewardedNote;
  engine::TransformRef Cam;
  // Camera local z and x for buses 1-4.
  std::vector<float> myval = kCameraZ;
  std::vector<float> myxval = kCameraX;
  engine::ObjectRef loading;
  engine::ObjectRef NextButtonTextCalled;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LeftButtonClicked();
  void RightButtonClicked();
  void BusStatus(int busNumber);
  void BuyButtonClicked();
  void YesButtonClickedBuyDialog();
  void NoButtonClickedBuyDialog();
  void OkButtonNotEnoughCash();
  void SelectButtonClicked();
  void CallNexttoGamePlay();
  void BackButtonClicked();
  void ShowRewardedAd();
  void RewardGive();
  void UnLockEveryThing();
  void Cheat();
  void HideAllInfo();
  void HideAllBuses();
  void HideLockedButtons();
  void ShowLockedButtons();
  void nextButtonClicked();
  static void describe(engine::Kind<BusSelectionScriptNew>& k);

 private:
  engine::Routine LoadYourAsyncScene();
  void NextAButtonActive();
  engine::SceneObject& model(int bus);
  engine::SceneObject& info(int bus);
  // The price of bus 2, 3 or 4.
  int priceOf(int bus) const;
  // Only the bus on show turns: four buses turning side by side would swing into each
  // other, so the others stand still as they were parked.
  void turnOnlyTheBusOnShow();
  int currentBus = 1;
  int currentlevel = 0;
  std::vector<std::pair<engine::Transform*, engine::Quat>> bays_;
};

// Turns its object about its own vertical axis, as on a showroom turntable.
class BusRotation : public engine::Component {
 public:
  void Update() override;
  static void describe(engine::Kind<BusRotation>& k);
};

}  // namespace game
