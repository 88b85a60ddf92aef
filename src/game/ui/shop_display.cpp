/*
 * Polls the shop every frame and copies the shown airplane's name and ownership to the widgets, so
 * a purchase needs no call here.
 */
#include "game/ui/shop_display.h"

#include <cctype>
#include <string>

#include "game/core/data_airplanes.h"
#include "game/core/prefs.h"
#include "game/core/sc_manager.h"
#include "game/ui/gc_select_level.h"
#include "platform/world.h"

namespace tinwing::game {

void ShopDisplay::OnStart() {
  if (ScrollBackdrop) ScManager::Instance().IsLevelStarted = true;
}

void ShopDisplay::OnFrame() {
  const GcSelectLevel* shop = world().FindComponent<GcSelectLevel>();
  DataAirplanes* catalog = DataAirplanes::Instance();
  if (shop == nullptr || catalog == nullptr) return;
  const Airplane* record = catalog->RecordAt(shop->shownPlayerId(), "ShopDisplay");
  if (record == nullptr) return;
  if (Name) {
    std::string upper = record->Name;
    // toupper is undefined for negative char values, hence the unsigned char cast.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Name->text = upper;
  }
  const bool owned = IsAirplaneOwned(world().store(), *record);
  if (Start && Start->activeSelf() != owned) Start->SetActive(owned);
  // The row must be the opposite of owned, so equal values mean it needs switching: owned and
  // active hides it.
  if (PriceRow && PriceRow->activeSelf() == owned) PriceRow->SetActive(!owned);
}

}  // namespace tinwing::game
