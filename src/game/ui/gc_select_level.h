// The airplane shop's own component: one model copy per catalog airplane under the turning stand,
// the index of the airplane shown, stepping through them (clamped, no wrap-around), choosing the
// one to fly and a second purchase path for content. The ownership display, the purchase by the
// buy button and the bank belong to UiManager.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/reflect.h"

namespace tinwing::game {

class GcSelectLevel : public Component {
 public:
  static constexpr const char* kTypeName = "GcSelectLevel";

  Ref<Transform> PlayerAirplanesHolder;     // parent of the model copies (optional)
  std::vector<Ref<SceneObject>> AirPlanes;  // the copies in catalog order; replaced at start

  // Steps the shown airplane by `id` (+1 next, -1 previous; the start-up passes the stored
  // choice), clamped into the catalog, and shows its ownership.
  void FncChangePlayer(int id);
  // Stores the shown airplane as the one to fly ("PlayerId"), owned or not.
  void FncSelectPlayer();
  // Buys the shown airplane with the bank, as the buy button does (and refreshes the shop's
  // display the same way); not enough money opens the not-enough-money panel.
  void FncBuyPlayer();
  // Hides every model copy.
  void HideAllAirPlanes();

  int shownPlayerId() const { return curPlayerId; }

  void OnStart() override;

  static void Describe(TypeBuilder<GcSelectLevel>& b) {
    b.Field<&GcSelectLevel::PlayerAirplanesHolder>("PlayerAirplanesHolder")
        .Field<&GcSelectLevel::AirPlanes>("AirPlanes")
        .Entry("FncBuyPlayer", EntryArgKind::None,
               [](GcSelectLevel& g, const EntryArgs&) { g.FncBuyPlayer(); })
        .Entry("FncSelectPlayer", EntryArgKind::None,
               [](GcSelectLevel& g, const EntryArgs&) { g.FncSelectPlayer(); })
        .Entry("FncChangePlayer", EntryArgKind::Int,
               [](GcSelectLevel& g, const EntryArgs& a) { g.FncChangePlayer(a.AsInt()); });
  }

 private:
  int curPlayerId = 0;
};

}  // namespace tinwing::game
