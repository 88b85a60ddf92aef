// Template files: the input stands in for templates/fuzz_input.json, which a one-object scene
// names. When the scene loads, the template is copied into the world (running the copy's
// creation hooks) and a few frames run.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_engine.h"
#include "platform/world.h"

namespace {
constexpr const char* kHolderScene = R"({"objects": [{"name": "Holder", "components": [
  {"type": "FuzzTemplateHolder", "fields": {"Original": {"template": "fuzz_input"}}}]}]})";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tinwing::fuzz;
  WriteContentFile("templates/fuzz_input.json", data, size);
  std::unique_ptr<tinwing::Engine> engine = MakeEngine();
  std::string error;
  if (!engine->LoadSceneFromText(kHolderScene, "FuzzTemplate", 3, error)) {
    if (error.empty()) {
      std::fprintf(stderr, "a template failed to load with no message\n");
      std::abort();
    }
    ReportRefusal(error);
    return 0;
  }
  tinwing::World& world = engine->world();
  tinwing::SceneObject* holder = world.Find("Holder");
  auto* held = holder ? holder->Get<FuzzTemplateHolder>() : nullptr;
  if (held == nullptr || !held->Original) {
    std::fprintf(stderr, "the template loaded but its holder has no reference to it\n");
    std::abort();
  }
  world.Copy(*held->Original);
  for (int i = 0; i < kFramesAfterLoad; ++i) engine->RunFrame(kFrameSeconds);
  return 0;
}
