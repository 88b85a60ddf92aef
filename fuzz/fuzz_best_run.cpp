// The best run's file: the input is the file's bytes. A refused file must say why; a file that
// reads must hold only what the ghost can fly (unit rotations, finite positions, a pose for every
// time inside it) and must read the same again once written back.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "game/world/best_run_file.h"

namespace {
void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}
bool Finite(tinwing::Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tinwing::game;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  BestRun run;
  std::string error;
  if (!DecodeBestRun(bytes, run, error)) {
    if (error.empty()) Fail("a best-run file was refused with no message");
    tinwing::fuzz::ReportRefusal(error);
    return 0;
  }
  if (run.samples.empty() || run.samples.size() > kBestRunMaxSamples) Fail("sample count");
  for (const BestRunSample& s : run.samples) {
    const tinwing::Quat q = s.rotation;
    if (!Finite(s.position)) Fail("a position that is not finite");
    if (std::fabs(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w - 1) > 1e-3f)
      Fail("a rotation that is not a unit quaternion");
  }
  const float duration = run.duration();
  for (float t : {0.0f, duration * 0.37f, duration}) {
    tinwing::Vec3 p;
    tinwing::Quat q;
    if (!run.PoseAt(t, p, q) || !Finite(p)) Fail("no finite pose inside the path");
  }
  BestRun again;
  if (!DecodeBestRun(EncodeBestRun(run), again, error)) Fail("a file read cannot be written back");
  if (again.samples.size() != run.samples.size() || again.finalDistance != run.finalDistance)
    Fail("a file written back reads differently");
  return 0;
}
