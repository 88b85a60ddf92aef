// The button table of UiManager: every button a ButtonHandler passes on is dispatched here by
// its object's name, exactly as written (case counts).
#include <string>
#include <string_view>

#include "game/core/daily_flight.h"
#include "game/ui/gc_select_level.h"
#include "game/ui/product_links.h"
#include "game/ui/ui_manager.h"
#include "platform/application.h"
#include "platform/log.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

// The shop rows need the scene's GcSelectLevel; without one they warn (once) and do nothing.
GcSelectLevel* Shop(UiManager& m, std::string_view button) {
  GcSelectLevel* shop = m.gcSelectPlayerScript();
  if (shop == nullptr)
    LogWarningOnce(std::string("UiManager.noShop.") + std::string(button),
                   "UiManager: \"" + std::string(button) +
                       "\" needs a GcSelectLevel in the scene; there is none, so it does nothing");
  return shop;
}

}  // namespace

void UiManager::FncBtnPress(Transform* btn) {
  if (btn == nullptr) return;
  const std::string& name = btn->object().name();
  if (name.empty()) return;

  if (name == "Btn_DailyFlight") {
    // The button's own load opens the city, which then starts from the day's seed.
    BeginDailyFlights(world());
  } else if (name == "Btn_StartGame") {
    if (GcSelectLevel* shop = Shop(*this, name)) shop->FncSelectPlayer();
  } else if (name == "Btn_NextPlane") {
    if (GcSelectLevel* shop = Shop(*this, name)) shop->FncChangePlayer(1);
  } else if (name == "Btn_PrevPlane") {
    if (GcSelectLevel* shop = Shop(*this, name)) shop->FncChangePlayer(-1);
  } else if (name == "Btn_BuyPlayer") {
    BuyPlayer();
  } else if (name == "Btn_Settings" || name == "Btn_CancelSettings") {
    ResetUiToLastSettings();
  } else if (name == "Btn_MusicOn") {
    MusicSwitchOff();
  } else if (name == "Btn_MusicOff") {
    MusicSwitchOn();
  } else if (name == "Btn_SfxOn") {
    SfxSwitchOff();
  } else if (name == "Btn_SfxOff") {
    SfxSwitchOn();
  } else if (name == "Btn_CnBtn") {
    PickControlType(0);
  } else if (name == "Btn_CnAccel") {
    PickControlType(1);
  } else if (name == "Btn_InvertOn") {
    PickInvertVertical(false);
  } else if (name == "Btn_InvertOff") {
    PickInvertVertical(true);
  } else if (name == "Btn_ApplySettings") {
    SaveCurrentSettingsInPrefs();
  } else if (name == "Btn_Pause") {
    FncPauseGame(true);
  } else if (name == "Btn_Resume" || name == "Btn_QuitNo") {
    // The panels themselves are hidden by the buttons' own lists.
    FncPauseGame(false);
  } else if (name == "Btn_Quit") {
    ExitGame();
  } else if (name == "Btn_QuitYes") {
    QuitApplication();
  } else if (name == "Btn_MoreGames" || name == "Btn_RateUs" || name == "Btn_PrivacyPolicy" ||
             name == "Tarrowmere" || name == "Quillfen" || name == "Daskerby") {
    OpenLink(name);
  }
  // "Btn_Facebook" and every other name: nothing (a button's own lists may still act).
}

void UiManager::OpenLink(const std::string& buttonName) {
  const std::shared_ptr<ProductLinks> links = ProductLinks::Load();
  if (!links) return;  // the loader has said why
  const std::string* url = links->ForButton(buttonName);
  if (url == nullptr || url->empty()) {
    LogWarningOnce("UiManager.link." + buttonName, "UiManager: no link is configured for \"" +
                                                       buttonName + "\" in " +
                                                       ProductLinks::kResourcePath);
    return;
  }
  // The opener takes http and https links only and runs no shell; it logs what it refuses.
  world().app().OpenUrl(*url);
}

void UiManager::QuitApplication() { world().app().Quit(); }

}  // namespace tinwing::game
