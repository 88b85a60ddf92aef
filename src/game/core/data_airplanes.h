// The airplane catalog: every airplane the player can fly or buy, in display order. One resource
// at "Scriptable Objects/PlayerAirplanes", shared by every reader; it is read-only at run time and
// owned by the engine's resource cache. Every component type that reads it declares so
// (UsesResource), so it is read with the first scene that holds one, off the main thread, and a
// bad catalog fails that scene's load.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/resources.h"

namespace tinwing::game {

class DataAirplanes : public Resource {
 public:
  static constexpr const char* kTypeName = "DataAirplanes";
  static constexpr const char* kAssetType = "DataAirplanes";
  // Resource path of the catalog (under content/resources/, without extension).
  static constexpr const char* kResourcePath = "Scriptable Objects/PlayerAirplanes";

  // One catalog record. The defaults are those of a freshly made record; the catalog file gives
  // its own value for every field.
  struct Airplane {
    static constexpr const char* kTypeName = "Airplane";
    std::string Name;                 // forms the ownership key Name + "On"
    Ref<SceneObject> PlayerAirplane;  // template carrying the model and its PlayerControlsCustom
    float StartSpeed = 80;            // becomes the controller's forwardForce
    float MaxSpeed = 200;
    float StartHandling = 2;  // becomes the controller's sensitivity (steering factor)
    float MaxHandling = 4;
    float StartBattery = 50;  // seconds of flight at the start of a run
    float MaxBattery = 100;
    bool Unlocked = false;  // owned without being bought
    int Price = 25000;      // coins

    static void Describe(TypeBuilder<Airplane>& b);
  };

  std::vector<Airplane> Airplanes;  // index 0 first; index 0 is always owned

  // The loaded catalog (borrowed from the engine's resource cache); empty until loaded, and again
  // once the engine that loaded it is gone.
  static inline std::weak_ptr<DataAirplanes> instance;

  // Returns the catalog, loading it on first use; nullptr when the resource is missing or of
  // another type (the loader logs which). The load is retried on every access while empty.
  static DataAirplanes* Instance();

  // The record for `index`, clamped into the catalog as the shop does (below 0 gives the first,
  // past the end gives the last). An index outside is reported once per `who`. nullptr only for
  // an empty catalog.
  const Airplane* RecordAt(int index, const char* who) const;
  // Same as RecordAt, returning the clamped index; -1 for an empty catalog.
  int ClampIndex(int index, const char* who) const;

  static void Describe(TypeBuilder<DataAirplanes>& b);
};

using Airplane = DataAirplanes::Airplane;

}  // namespace tinwing::game
