#include "game/world/best_run_recorder.h"

#include <cmath>
#include <string>

#include "game/core/sc_manager.h"
#include "game/ui/ui_manager.h"
#include "platform/log.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {
// Samples reserved at the start: 20 minutes at the usual rate (384 KB).
constexpr std::size_t kReservedSamples = 12000;

int DistanceShown(float distance) {
  if (!std::isfinite(distance) || distance <= 0) return 0;
  if (distance >= 2147483647.0f) return 2147483647;
  return static_cast<int>(distance);
}
}  // namespace

void BestRunRecorder::OnStart() {
  run_.samplePeriodMs = kBestRunSamplePeriodMs;
  run_.samples.reserve(kReservedSamples);
}

void BestRunRecorder::OnPhysicsStep() {
  if (finished_ || !ScManager::Instance().IsLevelStarted) return;
  Transform* player = ScManager::Instance().Player.get();
  if (player == nullptr) return;
  if (!started_) {
    started_ = true;
    run_.origin = player->position();
  }
  const double due = static_cast<double>(run_.samples.size()) * run_.samplePeriodMs / 1000.0;
  // Half a step of slack: the step length does not divide the period exactly in floating point.
  const double step = world().time().fixedDeltaTime();
  if (recordedSeconds_ + step * 0.5 >= due && run_.samples.size() < kBestRunMaxSamples) {
    const Transform* body = player->GetChild(0);
    run_.samples.push_back({player->position(), body ? body->rotation() : player->rotation(),
                            DistanceShown(world().runStats().distance)});
  }
  recordedSeconds_ += step;
}

void BestRunRecorder::OnFrame() {
  if (!started_ || finished_) return;
  UiManager& ui = UiManager::Instance();
  if (!ui.levelEnded()) return;
  finished_ = true;
  // The UI manager has held the run against the stored best when the run ended.
  if (!ui.newBest() || run_.samples.empty()) return;
  run_.finalDistance = DistanceShown(world().runStats().distance);
  if (world().dataFiles().Replace(kBestRunFileName, EncodeBestRun(run_))) {
    stored_ = true;
    LogInfo("a new best run (" + std::to_string(run_.finalDistance) + "): its path goes to " +
            kBestRunFileName + " (" + std::to_string(run_.samples.size()) + " samples)");
  }
}

}  // namespace tinwing::game
