// The airplane shop of UiManager: ownership, the display of the shown airplane (lock marks, buy
// button, price, stat bars) and the purchase.
#include <string>

#include "game/core/constants.h"
#include "game/core/data_airplanes.h"
#include "game/core/prefs.h"
#include "game/ui/gc_select_level.h"
#include "game/ui/ui_manager.h"
#include "platform/log.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

// Full bars: a speed of 200, a battery of 150 seconds; handling is a fraction already.
constexpr float kFullSpeed = 200;
constexpr float kFullBattery = 150;

void Fill(const Ref<Image>& bar, float amount) {
  if (bar) bar->SetFillAmount(amount);  // the image keeps it inside 0..1
}

const Airplane* Record(int airplaneId, const char* who) {
  DataAirplanes* catalog = DataAirplanes::Instance();
  if (catalog == nullptr) return nullptr;  // the loader has said why
  const Airplane* record = catalog->RecordAt(airplaneId, who);
  if (record == nullptr)
    LogWarningOnce("UiManager.emptyCatalog",
                   "UiManager: the airplane catalog holds no airplanes; the shop shows none");
  return record;
}

}  // namespace

GcSelectLevel* UiManager::gcSelectPlayerScript() {
  if (!_gcSelectPlayerScript)
    _gcSelectPlayerScript = Ref<GcSelectLevel>(world().FindComponent<GcSelectLevel>());
  return _gcSelectPlayerScript.get();
}

bool UiManager::IsPlayerAirplaneOwned(int airplaneId) {
  const Airplane* record = Record(airplaneId, "UiManager.IsPlayerAirplaneOwned");
  return record != nullptr && IsAirplaneOwned(world().store(), *record);
}

void UiManager::FncCheckAirplaneOwnership(int airplaneId) {
  curPlayerId = airplaneId;
  const Airplane* record = Record(airplaneId, "UiManager.FncCheckAirplaneOwnership");
  if (record == nullptr) return;
  const bool owned = IsAirplaneOwned(world().store(), *record);
  for (const Ref<Image>& lock : ClsUi.Images.PlayerLock)
    if (lock) lock->object().SetActive(!owned);
  if (ClsUi.Buttons.BuyPlayer) ClsUi.Buttons.BuyPlayer->object().SetActive(!owned);
  if (ClsUi.Texts.PlayerPrice)
    ClsUi.Texts.PlayerPrice->text = owned ? std::string() : std::to_string(record->Price);
  Fill(ClsUi.Images.BarSpeed, record->StartSpeed / kFullSpeed);
  Fill(ClsUi.Images.BarHandling, record->StartHandling);
  Fill(ClsUi.Images.BarBattery, record->StartBattery / kFullBattery);
}

void UiManager::BuyPlayer() { FncBuyAirplane(curPlayerId); }

void UiManager::FncBuyAirplane(int airplaneId) {
  const Airplane* record = Record(airplaneId, "UiManager.FncBuyAirplane");
  if (record == nullptr) return;
  // A bank equal to the price is enough.
  if (world().store().GetInt(Prefs::MoneyInBank) < record->Price) {
    FncDontHaveEnoughMoney();
    return;
  }
  FncIncreaseMoneyInBank(-record->Price);
  world().store().SetInt(OwnershipKey(record->Name), 1);
  FncCheckAirplaneOwnership(airplaneId);
}

void UiManager::FncDontHaveEnoughMoney() {
  if (ClsUi.Panels.BuyPlayer) ClsUi.Panels.BuyPlayer->SetActive(true);
  LogInfo("FncDontHaveEnoughMoney()");
}

}  // namespace tinwing::game
