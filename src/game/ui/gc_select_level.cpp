#include "game/ui/gc_select_level.h"

#include <algorithm>

#include "game/core/constants.h"
#include "game/core/data_airplanes.h"
#include "game/ui/ui_manager.h"
#include "platform/log.h"
#include "platform/world.h"

namespace tinwing::game {

void GcSelectLevel::OnStart() {
  AirPlanes.clear();
  DataAirplanes* catalog = DataAirplanes::Instance();
  if (catalog != nullptr) {
    Transform* holder = PlayerAirplanesHolder.get();
    for (const Airplane& record : catalog->Airplanes) {
      if (!record.PlayerAirplane) {
        // Keeps the indices in step with the catalog; that airplane shows no model.
        LogWarningOnce("GcSelectLevel.noModel." + record.Name,
                       "GcSelectLevel: catalog airplane \"" + record.Name +
                           "\" has no PlayerAirplane template; the shop shows no model for it");
        AirPlanes.emplace_back();
        continue;
      }
      SceneObject& copy = world().Copy(*record.PlayerAirplane, Vec3(0, 0, 0), Quat(), holder);
      AirPlanes.emplace_back(&copy);
    }
  }
  HideAllAirPlanes();
  // curPlayerId is 0 here, so the stored choice becomes the shown one (clamped); the stored
  // value itself is kept until the next FncSelectPlayer.
  FncChangePlayer(world().store().GetInt(Prefs::PlayerId));
}

void GcSelectLevel::HideAllAirPlanes() {
  for (const Ref<SceneObject>& a : AirPlanes)
    if (a && a->activeInHierarchy()) a->SetActive(false);
}

void GcSelectLevel::FncChangePlayer(int id) {
  // Wide arithmetic: a stored choice far outside the catalog must not overflow the step.
  long long next = static_cast<long long>(curPlayerId) + id;
  HideAllAirPlanes();
  const long long last = static_cast<long long>(AirPlanes.size()) - 1;
  next = std::clamp(next, 0LL, std::max(0LL, last));
  curPlayerId = static_cast<int>(next);
  if (curPlayerId < static_cast<int>(AirPlanes.size()))
    if (const Ref<SceneObject>& shown = AirPlanes[static_cast<std::size_t>(curPlayerId)])
      shown->SetActive(true);
  UiManager::Instance().FncCheckAirplaneOwnership(curPlayerId);
}

void GcSelectLevel::FncSelectPlayer() { world().store().SetInt(Prefs::PlayerId, curPlayerId); }

void GcSelectLevel::FncBuyPlayer() { UiManager::Instance().FncBuyAirplane(curPlayerId); }

}  // namespace tinwing::game
