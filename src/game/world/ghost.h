// The ghost of the best run: a translucent copy of the flown airplane's body that flies the path
// stored in the best-run file, by time since the start of the run, so the player sees whether
// this run is ahead of the best one or behind it. A marker above it shows the best distance
// ("BEST 1234 m"); where the stored path ends the ghost vanishes and the marker stays, showing
// where the best run ended.
//
// The ghost is only drawn: its copy keeps no collider, rigid body or trail, carries no tag and has
// a name of its own, and it draws no random numbers. The copy is made in every run, shown or not,
// so a run's figures (the live objects among them) are the same with and without a ghost.
// The "GhostOn" setting (default on) switches it off; a stored path that cannot be used is
// reported once and the run has no ghost.
#pragma once

#include <optional>
#include <string>

#include "game/world/best_run_file.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"

namespace tinwing::game {

class Ghost : public Component {
 public:
  static constexpr const char* kTypeName = "Ghost";
  // The name of the copy of the airplane's body.
  static constexpr const char* kBodyName = "BestRunGhost";

  float Alpha = 0.35f;                 // opacity of the copy's surfaces (times their own)
  Color Glow{0.10f, 0.16f, 0.24f, 0};  // added to the copy's emission
  float MarkerHeight = 1.1f;           // units above the ghost
  float MarkerFontSize = 22;           // pixels
  Color MarkerColor{0.80f, 0.95f, 1.0f, 1.0f};

  // Whether a stored path was read and the setting is on: the ghost flies this run.
  bool flies() const { return path_.has_value(); }
  // The copy of the airplane's body once made (hidden when the ghost does not fly).
  SceneObject* body() const { return body_.get(); }
  // The marker's text, and where it stands (world).
  const std::string& markerText() const { return markerText_; }
  Vec3 markerPosition() const { return markerAt_; }
  // Seconds of the stored path flown.
  float elapsed() const { return elapsed_; }

  void OnStart() override;
  void OnFrame() override;
  void OnGui() override;

  static void Describe(TypeBuilder<Ghost>& b);
  std::string CheckFields() const override;

 private:
  void LoadPath();
  void MakeBody(Transform& player);

  std::optional<BestRun> path_;
  Ref<SceneObject> body_;
  bool bodyMade_ = false;
  bool runStarted_ = false;
  float elapsed_ = 0;
  std::string markerText_;
  Vec3 markerAt_;
};

}  // namespace tinwing::game
