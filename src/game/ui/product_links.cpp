/*
 * Fetches the links resource through the current world and maps a button's object name to the
 * matching link field.
 */
#include "game/ui/product_links.h"

#include "platform/world.h"

namespace tinwing::game {

std::shared_ptr<ProductLinks> ProductLinks::Load() {
  if (!World::HasCurrent()) return nullptr;
  return World::Current().resources().Load<ProductLinks>(kResourcePath);
}

// The result points into this object, so the caller must hold the shared_ptr while using it.
const std::string* ProductLinks::ForButton(const std::string& name) const {
  if (name == "Btn_RateUs") return &LinkRateUs;
  if (name == "Btn_MoreGames") return &LinkMoreGames;
  if (name == "Btn_PrivacyPolicy") return &LinkPrivacyPolicy;
  if (name == "Tarrowmere") return &Tarrowmere;
  if (name == "Quillfen") return &Quillfen;
  if (name == "Daskerby") return &Daskerby;
  return nullptr;
}

}  // namespace tinwing::game
