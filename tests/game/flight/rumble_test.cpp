// Controller rumble: a crash and the start of a power-up (picked up or started by its key) each
// ask the input for one rumble while "RumbleOn" is on or missing, and none while it is off.
#include <gtest/gtest.h>

#include <string>

#include "game/core/constants.h"
#include "game/game_test_util.h"
#include "game/world/pickup_item.h"

namespace tinwing::game::test {
namespace {

enum class Event { Crash, Magnet, Nitro, Shield, MagnetKey, Battery, Coin };

const char* NameOf(Event e) {
  constexpr const char* kNames[] = {"crash",      "magnet",  "nitro", "shield",
                                    "magnet key", "battery", "coin"};
  return kNames[static_cast<int>(e)];
}

// A pickup of `type` where the airplane is, collected in the next frame.
void PickUpAtTheAirplane(Harness& h, PlayerControlsCustom& pc, PickupItem::ItemTypes type) {
  SceneObject& o = h.world().CreateObject("Item");
  o.transform().SetPosition(pc.transform().position());
  PickupItem* item = o.Add<PickupItem>();
  item->ItemType = type;
  item->ItemValue = 1;
  PhysicsSteps(h, 1);
  EXPECT_EQ(h.Find("Item"), nullptr) << "collected";
}

void Cause(Harness& h, PlayerControlsCustom& pc, Event e) {
  using T = PickupItem::ItemTypes;
  switch (e) {
    case Event::Crash:
      pc.Y_Min = -5;
      pc.transform().SetPosition({0, 0, 3});
      PhysicsSteps(h, 1);
      EXPECT_TRUE(h.world().runStats().levelEnded);
      break;
    case Event::Magnet:
      PickUpAtTheAirplane(h, pc, T::Magnet);
      break;
    case Event::Nitro:
      PickUpAtTheAirplane(h, pc, T::Nitro);
      break;
    case Event::Shield:
      PickUpAtTheAirplane(h, pc, T::Shield);
      break;
    case Event::MagnetKey:
      h.input().SetKey(Key::M, true);
      PhysicsSteps(h, 1);
      h.input().SetKey(Key::M, false);
      EXPECT_TRUE(pc.IsMagnetActive());
      break;
    case Event::Battery:
      PickUpAtTheAirplane(h, pc, T::Battery);
      break;
    case Event::Coin:
      PickUpAtTheAirplane(h, pc, T::CoinSilver);
      break;
  }
}

TEST(Rumble, CrashAndPowerUpsRumbleWhileTheSwitchIsOnAndNeverWhileOff) {
  struct Setting {
    int stored;  // -1: missing
    bool on;
  } settings[] = {{-1, true}, {1, true}, {0, false}, {5, true}};  // 5: reported, read as on
  struct Case {
    Event event;
    bool rumbles;  // with the switch on
  } cases[] = {
      {Event::Crash, true},  {Event::Magnet, true},    {Event::Nitro, true},
      {Event::Shield, true}, {Event::MagnetKey, true}, {Event::Battery, false},
      {Event::Coin, false},
  };
  for (const Setting& s : settings)
    for (const Case& c : cases) {
      Harness h(FixtureOptions());
      if (s.stored >= 0) h.store().SetInt(Prefs::RumbleOn, s.stored);
      PlayerControlsCustom* pc = FlyAirplane(h, 1);
      ASSERT_NE(pc, nullptr);
      const int before = h.input().rumbleCount();
      EXPECT_EQ(before, 0) << "flying alone does not rumble";
      Cause(h, *pc, c.event);
      const std::string what =
          std::string(NameOf(c.event)) + ", stored " + std::to_string(s.stored);
      EXPECT_EQ(h.input().rumbleCount() > before, s.on && c.rumbles) << what;
      if (h.input().rumbleCount() > before) {
        const RumbleRequest& r = h.input().lastRumble();
        EXPECT_GT(r.milliseconds, 0) << what;
        EXPECT_GT(r.lowStrength + r.highStrength, 0) << what;
        // The crash is the stronger of the two.
        if (c.event == Event::Crash) {
          EXPECT_GE(r.lowStrength, 0.9f) << what;
        }
      }
    }
}

}  // namespace
}  // namespace tinwing::game::test
