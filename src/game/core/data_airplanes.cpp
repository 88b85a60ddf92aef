/*
 * Finds the airplane catalog and turns any index into a usable record. Instance remembers the
 * loaded resource weakly and goes back to the loader when that reference is empty. RecordAt relies
 * on ClampIndex for the range check and the warning, so both treat a bad index alike.
 */
#include "game/core/data_airplanes.h"

#include <string>

#include "platform/log.h"
#include "platform/world.h"

namespace tinwing::game {

void DataAirplanes::Airplane::Describe(TypeBuilder<Airplane>& b) {
  b.Field<&Airplane::Name>("Name")
      .Field<&Airplane::PlayerAirplane>("PlayerAirplane")
      .Field<&Airplane::StartSpeed>("StartSpeed")
      .Field<&Airplane::MaxSpeed>("MaxSpeed")
      .Field<&Airplane::StartHandling>("StartHandling")
      .Field<&Airplane::MaxHandling>("MaxHandling")
      .Field<&Airplane::StartBattery>("StartBattery")
      .Field<&Airplane::MaxBattery>("MaxBattery")
      .Field<&Airplane::Unlocked>("Unlocked")
      .Field<&Airplane::Price>("Price");
}

void DataAirplanes::Describe(TypeBuilder<DataAirplanes>& b) {
  b.Field<&DataAirplanes::Airplanes>("Airplanes");
}

DataAirplanes* DataAirplanes::Instance() {
  // The weak reference does not keep the catalog alive, so the raw pointer returned is good only
  // while another owner holds it.
  if (auto alive = instance.lock()) return alive.get();
  if (!World::HasCurrent()) return nullptr;
  std::shared_ptr<DataAirplanes> loaded =
      World::Current().resources().Load<DataAirplanes>(kResourcePath);
  instance = loaded;
  return loaded.get();
}

int DataAirplanes::ClampIndex(int index, const char* who) const {
  const int count = static_cast<int>(Airplanes.size());
  if (count == 0) return -1;
  if (index >= 0 && index < count) return index;
  // With four records, -2 becomes 0 and 7 becomes 3.
  const int clamped = index < 0 ? 0 : count - 1;
  LogWarningOnce(std::string("catalog.index.") + who + "." + std::to_string(index) + "." +
                     std::to_string(count),
                 std::string(who) + ": airplane index " + std::to_string(index) +
                     " is outside the catalog \"" + kResourcePath + "\" (" + std::to_string(count) +
                     " airplanes); flying airplane " + std::to_string(clamped) + " instead");
  return clamped;
}

const DataAirplanes::Airplane* DataAirplanes::RecordAt(int index, const char* who) const {
  const int i = ClampIndex(index, who);
  // Points into the Airplanes vector, so resizing that vector would leave the pointer dangling.
  return i < 0 ? nullptr : &Airplanes[static_cast<std::size_t>(i)];
}

}  // namespace tinwing::game
