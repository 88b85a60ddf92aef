// Resource files: the input stands in for the airplane catalog
// (resources/Scriptable Objects/PlayerAirplanes.json). When it loads as a catalog, each record is
// looked up as the shop does and each airplane's template is copied into the world, where its
// controller reads the record's numbers, and a few frames run.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_engine.h"
#include "game/core/data_airplanes.h"
#include "platform/log.h"
#include "platform/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tinwing::fuzz;
  using tinwing::game::DataAirplanes;
  const std::string path = DataAirplanes::kResourcePath;
  WriteContentFile("resources/" + path + ".json", data, size);
  std::unique_ptr<tinwing::Engine> engine = MakeEngine();
  tinwing::World& world = engine->world();
  // An empty scene, so the copies below have a world to live in.
  std::string error;
  if (!engine->LoadSceneFromText(R"({"objects": []})", "FuzzResource", 3, error)) {
    std::fprintf(stderr, "the empty scene failed: %s\n", error.c_str());
    std::abort();
  }
  std::shared_ptr<tinwing::Resource> loaded = world.resources().LoadResource(path, "");
  auto catalog = std::dynamic_pointer_cast<DataAirplanes>(loaded);
  if (!catalog) {
    ReportRefusal(tinwing::LastLogProblem());
    return 0;
  }
  const int count = static_cast<int>(catalog->Airplanes.size());
  for (int index : {-1, 0, count - 1, count}) {
    const DataAirplanes::Airplane* record = catalog->RecordAt(index, "fuzz");
    if ((record == nullptr) != (count == 0)) {
      std::fprintf(stderr, "RecordAt(%d) of %d records gave %p\n", index, count,
                   static_cast<const void*>(record));
      std::abort();
    }
  }
  for (const DataAirplanes::Airplane& a : catalog->Airplanes)
    if (a.PlayerAirplane) world.Copy(*a.PlayerAirplane);
  for (int i = 0; i < kFramesAfterLoad; ++i) engine->RunFrame(kFrameSeconds);
  return 0;
}
