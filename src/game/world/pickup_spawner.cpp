/*
 * On each frame of a run this draws a full set of random values, then advances two independent
 * timers. When a timer passes its gap, a new gap is drawn and the spawn uses the values of that
 * same frame: a row of coins or batteries for one timer, a single power-up for the other. Both end
 * in SpawnAt, which places the copy relative to the airplane.
 */
#include "game/world/pickup_spawner.h"

#include "game/world/world_common.h"
#include "platform/log.h"

namespace tinwing::game {

namespace {
// Spacing of the pickups along a row (world units).
constexpr float kRowSpacing = 2;
// Row kinds by randPickupItemId: 0..16 silver, 17 gold, 18..19 battery.
constexpr int kLastSilverId = 16;
// The draw is 0 to 19, so 17 of 20 values give silver, 1 gives gold and 2 give batteries.
constexpr int kGoldId = 17;
}  // namespace

void PickupSpawner::Describe(TypeBuilder<PickupSpawner>& b) {
  b.Field<&PickupSpawner::CoinSilver>("CoinSilver")
      .Field<&PickupSpawner::CoinGold>("CoinGold")
      .Field<&PickupSpawner::Battery>("Battery")
      .Field<&PickupSpawner::PowerPickups>("PowerPickups")
      .Field<&PickupSpawner::SpawnTimeDifference>("SpawnTimeDifference")
      .Field<&PickupSpawner::GosHolder>("GosHolder")
      .Field<&PickupSpawner::HolderName>("HolderName");
}

std::string PickupSpawner::CheckFields() const {
  if (!CoinSilver) return "CoinSilver: no template is set";
  if (!CoinGold) return "CoinGold: no template is set";
  if (!Battery) return "Battery: no template is set";
  if (PowerPickups.empty()) return "PowerPickups: must hold at least one power-up template";
  // The index goes into the message so that the empty slot can be found in content.
  for (std::size_t i = 0; i < PowerPickups.size(); ++i)
    if (!PowerPickups[i]) return "PowerPickups: [" + std::to_string(i) + "] no template is set";
  return {};
}

// Whole seconds with the upper bound excluded: a SpawnTimeDifference of 6 gives 3, 4 or 5.
int PickupSpawner::TimeGap() { return world().random().Range(3, SpawnTimeDifference); }

// Gives 5 or 6 seconds.
int PickupSpawner::TimeGapPower() { return world().random().Range(5, 7); }

void PickupSpawner::OnStart() {
  HolderOf(world(), GosHolder, HolderName).object().SetName(HolderName);
}

void PickupSpawner::OnFrame() {
  if (!LevelStarted()) return;
  Random& random = world().random();
  // These draws happen whether or not anything spawns. Moving them into the spawn branches would
  // change the sequence that later draws from the world's random source see.
  randHeight = random.Range(2, 4);
  randLength = random.Range(-4, 4);
  randPickupItemId = random.Range(0, 20);
  randPowerItemId = random.Range(0, static_cast<int>(PowerPickups.size()));
  randObjectNumber = random.Range(2, 7);
  randBatteryObjectNo = random.Range(0, 4);
  randGoldObjectNo = random.Range(0, 2);

  const float dt = world().time().deltaTime();
  spawnTimeGap += dt;
  // The comparison is strict, so a gap of 3 fires on the first frame whose total exceeds 3
  // seconds.
  if (spawnTimeGap > static_cast<float>(randomTimeGap)) {
    randomTimeGap = TimeGap();
    spawnTimeGap =
        0;  // the overshoot is dropped on purpose: gaps are measured from the spawn frame
    SpawnNewPickupItem();
  }
  // Both timers can fire in one frame; the power-up then uses the same randLength and randHeight
  // as the row.
  powerTimeGap += dt;
  if (powerTimeGap > static_cast<float>(randomPowerTimeGap)) {
    randomPowerTimeGap = TimeGapPower();
    powerTimeGap = 0;
    SpawnPowerPickupItem();
  }
}

// Battery is the starting choice and stands for ids above kGoldId. The counts are the draws plus
// one: 3 to 7 silver, 1 or 2 gold, 1 to 4 batteries.
void PickupSpawner::SpawnNewPickupItem() {
  const Ref<SceneObject>* original = &Battery;
  int count = randBatteryObjectNo + 1;
  const char* what = "Battery";
  if (randPickupItemId <= kLastSilverId) {
    original = &CoinSilver;
    count = randObjectNumber + 1;
    what = "CoinSilver";
  } else if (randPickupItemId == kGoldId) {
    original = &CoinGold;
    count = randGoldObjectNo + 1;
    what = "CoinGold";
  }
  // A row of three gets z offsets 0, 2 and 4, all at one x and height because nothing is redrawn
  // inside the loop.
  for (int i = 0; i < count; ++i) SpawnAt(*original, kRowSpacing * static_cast<float>(i), what);
}

void PickupSpawner::SpawnPowerPickupItem() {
  // With an empty list even index 0 fails the upper test, so the element access below is never
  // reached.
  if (randPowerItemId < 0 || randPowerItemId >= static_cast<int>(PowerPickups.size())) {
    LogWarningOnce("PickupSpawner.PowerPickups." + object().name(),
                   "PickupSpawner on \"" + object().name() +
                       "\": PowerPickups is empty; no power-up is spawned");
    return;
  }
  SpawnAt(PowerPickups[static_cast<std::size_t>(randPowerItemId)], 0, "PowerPickups");
}

void PickupSpawner::SpawnAt(const Ref<SceneObject>& original, float zOffset, const char* what) {
  const std::string& who = object().name();
  if (!original) {
    // The key includes the template kind, so each missing kind on a spawner is reported
    // separately.
    LogWarningOnce(
        std::string("PickupSpawner.") + what + "." + who,
        "PickupSpawner on \"" + who + "\": " + what + " has no template; nothing is spawned");
    return;
  }
  // x is a whole number from -4 to 3 and y is 2 or 3.
  const Vec3 place(static_cast<float>(randLength), static_cast<float>(randHeight), zOffset);
  CopyAheadOfPlayer(*this, player, GosHolder, HolderName, *original, place,
                    original->transform().rotation());
}

}  // namespace tinwing::game
