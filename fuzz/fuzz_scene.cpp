// Scene files: the input is the text of a scene, loaded as the active scene of a fresh engine;
// when it loads, a few frames run so the components' hooks see its values.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tinwing::fuzz;
  std::unique_ptr<tinwing::Engine> engine = MakeEngine();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (engine->LoadSceneFromText(text, "FuzzScene", 3, error)) {
    for (int i = 0; i < kFramesAfterLoad; ++i) engine->RunFrame(kFrameSeconds);
  } else if (!error.empty()) {
    ReportRefusal(error);
  } else {
    std::fprintf(stderr, "a scene failed to load with no message\n");
    std::abort();
  }
  return 0;
}
