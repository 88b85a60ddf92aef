// What the fuzz targets share: a headless engine with every engine and game type installed, and
// a content root of the process's own in which one input file stands in for a template or a
// resource while every other file is the repository's content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "platform/component.h"
#include "platform/object.h"

namespace tinwing::fuzz {

// Holds a reference to the template under test, so a scene can name it and the target can
// copy it into the world.
class FuzzTemplateHolder : public Component {
 public:
  static constexpr const char* kTypeName = "FuzzTemplateHolder";
  Ref<SceneObject> Original;
  static void Describe(TypeBuilder<FuzzTemplateHolder>& b) {
    b.Field<&FuzzTemplateHolder::Original>("Original");
  }
};

// The process's content root (created on first use, removed at exit): the repository's content
// linked in entry by entry, with templates/ and resources/ as real folders so an input can be
// written beside the real files.
const std::string& ContentRoot();
// Writes `data` to `relative` under ContentRoot(), replacing the previous input.
void WriteContentFile(const std::string& relative, const uint8_t* data, std::size_t size);

// A fresh headless engine over ContentRoot(): no device, no store file, every log line dropped
// (the loader's messages are still built). Each input gets its own, so nothing cached by one
// input (templates, resources) changes how the next is read.
std::unique_ptr<Engine> MakeEngine();

// Prints why an input was refused when TINWING_FUZZ_VERBOSE is set (for triage); silent
// otherwise, as a long run refuses millions.
void ReportRefusal(const std::string& what);

// A fresh empty directory for one input, removed by the destructor.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Frames run after a successful load, so creation, start and the first frame hooks see the
// input's values.
inline constexpr int kFramesAfterLoad = 3;
inline constexpr float kFrameSeconds = 1.0f / 60.0f;

}  // namespace tinwing::fuzz
