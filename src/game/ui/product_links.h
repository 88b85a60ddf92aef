// The web links of the menus: this game's store page (where the player rates it), the maker's
// games in the store, the privacy policy and the three cross-promoted games. Configuration, not
// code: one resource at "Config/ProductLinks" (content/resources/Config/ProductLinks.json). The
// buttons open them through the application's safe opener, which takes http and https links only.
#pragma once

#include <memory>
#include <string>

#include "platform/reflect.h"
#include "platform/resources.h"

namespace tinwing::game {

class ProductLinks : public Resource {
 public:
  static constexpr const char* kTypeName = "ProductLinks";
  static constexpr const char* kAssetType = "ProductLinks";
  static constexpr const char* kResourcePath = "Config/ProductLinks";

  std::string LinkStore;                       // this game's page in the store
  std::string LinkRateUs;                      // where the player rates this game
  std::string LinkMoreGames;                   // the maker's page of games
  std::string LinkPrivacyPolicy;               // the privacy policy
  std::string Tarrowmere, Quillfen, Daskerby;  // store pages of the cross-promoted games

  // The loaded links, or nullptr (logged by the loader) when the file is missing or malformed.
  static std::shared_ptr<ProductLinks> Load();

  // The link of a button: "Btn_RateUs", "Btn_MoreGames", "Btn_PrivacyPolicy", "Tarrowmere",
  // "Quillfen", "Daskerby"; nullptr for any other name.
  const std::string* ForButton(const std::string& buttonName) const;

  static void Describe(TypeBuilder<ProductLinks>& b) {
    b.Field<&ProductLinks::LinkRateUs>("LinkRateUs")
        .Field<&ProductLinks::LinkMoreGames>("LinkMoreGames")
        .Field<&ProductLinks::LinkPrivacyPolicy>("LinkPrivacyPolicy")
        .Field<&ProductLinks::Tarrowmere>("Tarrowmere")
        .Field<&ProductLinks::Quillfen>("Quillfen")
        .Field<&ProductLinks::Daskerby>("Daskerby");
  }
};

}  // namespace tinwing::game
