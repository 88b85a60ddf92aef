#include "game/world/ghost.h"

#include <cmath>
#include <functional>
#include <vector>

#include "game/core/constants.h"
#include "game/core/prefs.h"
#include "game/core/sc_manager.h"
#include "game/flight/trail.h"
#include "platform/gui.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {
// The marker's box, centred on its point (pixels).
constexpr float kMarkerWidth = 220;
constexpr float kMarkerHeight = 34;
// The marker's shadow, for reading it over a bright sky.
// A dark outline around the marker's letters keeps them readable over sky, road and walls.
constexpr float kOutline = 1.5f;
constexpr Vec2 kOutlineOffsets[] = {{-kOutline, -kOutline},
                                    {kOutline, -kOutline},
                                    {-kOutline, kOutline},
                                    {kOutline, kOutline},
                                    {0, 2 * kOutline}};
constexpr Color kOutlineColor{0.05f, 0.08f, 0.12f, 0.7f};

// Every placement in the hierarchy under (and with) `root`, depth first.
void ForEachInHierarchy(Transform& root, const std::function<void(SceneObject&)>& visit) {
  visit(root.object());
  for (std::size_t i = 0; i < root.childCount(); ++i) ForEachInHierarchy(*root.GetChild(i), visit);
}
}  // namespace

void Ghost::Describe(TypeBuilder<Ghost>& b) {
  b.Field<&Ghost::Alpha>("Alpha")
      .Field<&Ghost::Glow>("Glow")
      .Field<&Ghost::MarkerHeight>("MarkerHeight")
      .Field<&Ghost::MarkerFontSize>("MarkerFontSize")
      .Field<&Ghost::MarkerColor>("MarkerColor");
}

std::string Ghost::CheckFields() const {
  if (!(Alpha >= 0 && Alpha <= 1)) return "Alpha must be between 0 and 1";
  if (!std::isfinite(MarkerHeight)) return "MarkerHeight must be a finite number";
  if (!(MarkerFontSize >= 6 && MarkerFontSize <= 96)) return "MarkerFontSize must be 6 to 96";
  return {};
}

void Ghost::OnStart() {
  if (!ReadSwitch(world().store(), Prefs::GhostOn, true)) return;
  LoadPath();
}

void Ghost::LoadPath() {
  std::string bytes, error;
  switch (world().dataFiles().Read(kBestRunFileName, kBestRunMaxBytes, bytes, error)) {
    case DataFileRead::Missing:
      return;  // no run has set a best yet
    case DataFileRead::Failed:
      LogWarning(std::string("the best run's path ") + kBestRunFileName +
                 " in the data directory cannot be used: " + error + "; no ghost this run");
      return;
    case DataFileRead::Read:
      break;
  }
  BestRun run;
  if (!DecodeBestRun(bytes, run, error)) {
    LogWarning(std::string("the best run's path ") + kBestRunFileName +
               " in the data directory is refused: " + error +
               "; no ghost this run (the next best run replaces the file)");
    return;
  }
  LogInfo("the ghost of the best run (" + std::to_string(run.finalDistance) + ") flies this run");
  markerText_ = "BEST " + std::to_string(run.finalDistance) + " m";
  markerAt_ = run.samples.front().position + Vec3(0, MarkerHeight, 0);
  path_ = std::move(run);
}

void Ghost::MakeBody(Transform& player) {
  bodyMade_ = true;
  Transform* visible = player.GetChild(0);
  if (visible == nullptr) {
    LogWarningOnce("Ghost.body", "Ghost: the airplane has no body (first child) to copy; no ghost");
    return;
  }
  SceneObject& copy = world().Copy(visible->object(), visible->position(), visible->rotation());
  copy.SetName(kBodyName);
  copy.SetTag({});
  copy.SetActive(flies());
  std::vector<Collider*> colliders;
  std::vector<RigidBody*> bodies;
  ForEachInHierarchy(copy.transform(), [&](SceneObject& o) {
    // Nothing of the ghost may take part in the simulation.
    colliders.clear();
    bodies.clear();
    o.GetAll(colliders);
    o.GetAll(bodies);
    for (Collider* c : colliders) {
      c->SetEnabled(false);
      world().Destroy(*c);
    }
    for (RigidBody* r : bodies) {
      r->SetEnabled(false);
      world().Destroy(*r);
    }
    // A trail follows the player's steering, which the ghost does not have.
    if (&o != &copy && o.Get<Trail>() != nullptr) o.SetActive(false);
    if (auto* renderer = o.Get<MeshRenderer>()) {
      Material& m = renderer->material();
      m.mode = MaterialMode::Transparent;
      m.color.a *= Alpha;
      // A cool glow tells the ghost from the airplane at a glance, whatever its colours.
      m.emissionColor = {m.emissionColor.r + Glow.r, m.emissionColor.g + Glow.g,
                         m.emissionColor.b + Glow.b, m.emissionColor.a};
    }
  });
  body_ = &copy;
}

void Ghost::OnFrame() {
  if (!bodyMade_) {
    if (Transform* player = ScManager::Instance().Player.get()) MakeBody(*player);
  }
  if (!path_ || !body_) return;
  if (!runStarted_) {
    if (!ScManager::Instance().IsLevelStarted) return;
    runStarted_ = true;
  }
  elapsed_ += world().time().deltaTime();
  Vec3 position;
  Quat rotation;
  if (path_->PoseAt(elapsed_, position, rotation)) {
    body_->transform().SetPositionAndRotation(position, rotation);
    markerAt_ = position + Vec3(0, MarkerHeight, 0);
  } else if (body_->activeSelf()) {
    // The stored run ended here: the ghost goes, its marker stays where it ended.
    body_->SetActive(false);
    markerAt_ = path_->samples.back().position + Vec3(0, MarkerHeight, 0);
  }
}

void Ghost::OnGui() {
  // The immediate GUI draws over every panel: a paused or ended run shows its panel alone.
  if (!path_ || !body_ || world().time().timeScale() == 0) return;
  const Camera* camera = Camera::Active(world());
  if (camera == nullptr) return;
  const Screen& screen = world().screen();
  const Vec3 at = camera->WorldToScreenPoint(markerAt_, screen.width(), screen.height());
  if (!(at.z > camera->nearClip && at.z < camera->farClip)) return;
  const UiRect box{at.x - kMarkerWidth / 2, at.y - kMarkerHeight / 2, kMarkerWidth, kMarkerHeight};
  for (Vec2 offset : kOutlineOffsets) {
    const UiRect behind{box.x + offset.x, box.y + offset.y, box.width, box.height};
    GuiLabel(world(), behind, markerText_, MarkerFontSize, kOutlineColor, TextAlign::MiddleCenter);
  }
  GuiLabel(world(), box, markerText_, MarkerFontSize, MarkerColor, TextAlign::MiddleCenter);
}

}  // namespace tinwing::game
