// SDL2_mixer is opened at run time: the library of the header built against loads with every
// function the sound output calls, and a missing or foreign library is refused by name.
#include <gtest/gtest.h>

#include <string>

#include "engine/backends/mixer/mixer_library.h"

namespace tinwing {
namespace {

TEST(MixerLibraryTest, TheBuiltLibraryLoadsWithEveryFunction) {
  MixerFunctions functions;
  std::string error;
  ASSERT_TRUE(OpenMixerLibrary(kMixerSoname, functions, error)) << error;
#define TINWING_EXPECT_RESOLVED(name) EXPECT_NE(functions.name, nullptr) << #name;
  TINWING_MIXER_FUNCTIONS(TINWING_EXPECT_RESOLVED)
#undef TINWING_EXPECT_RESOLVED
  EXPECT_EQ(functions.Mix_Linked_Version()->major, SDL_MIXER_MAJOR_VERSION);
  EXPECT_NE(LoadMixer(error), nullptr) << error;
}

TEST(MixerLibraryTest, UnusableLibrariesAreRefusedByName) {
  struct Case {
    const char* soname;
    const char* expected;
  };
  for (const Case& c : {Case{"libSDL2_mixer-9.0.so.0", "cannot load libSDL2_mixer-9.0.so.0"},
                        Case{"libz.so.1", "libz.so.1 has no function Mix_Linked_Version"}}) {
    SCOPED_TRACE(c.soname);
    MixerFunctions functions;
    std::string error;
    EXPECT_FALSE(OpenMixerLibrary(c.soname, functions, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(functions.Mix_OpenAudioDevice, nullptr);
  }
}

}  // namespace
}  // namespace tinwing
