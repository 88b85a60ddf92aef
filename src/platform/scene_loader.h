// Scene loading. content/build.json lists the scenes in build order (0 splash, 1 "S1_MainMenu",
// 2 "S2_SelectLevel", 3 "S3_CityToy", ...). A scene change removes every object of the old scene.
// Implemented in engine/content/scene_service.cpp.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tinwing {

// An asynchronous load. Files are read and parsed off the main thread; objects are created on it.
// With activation held, progress stops at 0.9 and the load is not done until activation is
// allowed; the switch then happens at the end of a frame.
class SceneLoad {
 public:
  virtual ~SceneLoad() = default;
  virtual float progress() const = 0;  // 0..1
  virtual bool done() const = 0;
  virtual bool allowActivation() const = 0;
  virtual void SetAllowActivation(bool allow) = 0;
  virtual bool failed() const = 0;  // the scene could not be read; the old scene stays
};

// Loads scenes of the build list; game code reaches it through World::scenes().
class SceneLoader {
 public:
  virtual ~SceneLoader() = default;
  virtual int activeBuildIndex() const = 0;
  virtual const std::string& activeName() const = 0;
  virtual int sceneCountInBuild() const = 0;
  // Build index of a scene name, or -1.
  virtual int BuildIndexOf(std::string_view name) const = 0;
  // Immediate load: takes effect at the end of this frame. Unknown name or index: logged, ignored.
  virtual void Load(std::string_view name) = 0;
  virtual void Load(int buildIndex) = 0;
  // Asynchronous load, activation allowed by default. nullptr for an unknown scene.
  virtual std::shared_ptr<SceneLoad> LoadAsync(std::string_view name) = 0;
  virtual std::shared_ptr<SceneLoad> LoadAsync(int buildIndex) = 0;
};

}  // namespace tinwing
