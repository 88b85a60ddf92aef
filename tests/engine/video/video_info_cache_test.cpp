// The stored figures of video clips: found again only for the same file unchanged, kept across
// instances (runs), and a damaged store or an implausible entry costs a slower start, never a
// wrong clip.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/video/video_info_cache.h"
#include "support/temp_dir.h"

namespace tinwing {
namespace {

using Stamp = VideoPlaybackState::FileStamp;

// The clip is plain text because nothing here decodes it: the cache is handed path, stamp and
// figures separately.
class VideoInfoCacheTest : public ::testing::Test {
 protected:
  VideoInfoCacheTest() {
    clip_ = (dir_.path() / "splash.mp4").string();
    std::ofstream(clip_) << "a clip";
    // The temporary stream above is closed at the end of its statement, so the stamp sees the
    // file's final size.
    stamp_ = VideoPlaybackState::StampOf(clip_);
    figures_.width = 1280;
    figures_.height = 720;
    figures_.frameRate = 30;
    // The figures agree with each other, 90 frames at 30 per second being 3 seconds, since the
    // cache turns down implausible entries.
    figures_.frameCount = 90;
    figures_.length = 3;
  }
  std::string Store() const { return (dir_.path() / "video_info.json").string(); }

  TempDir dir_{"tinwing_video_info"};
  std::string clip_;
  Stamp stamp_;
  VideoInfo figures_;
};

TEST_F(VideoInfoCacheTest, FiguresComeBackInALaterRunForTheSameFileOnly) {
  // An empty stamp stands for a file that cannot be read and is never found, so the rest would
  // mean nothing with one.
  ASSERT_NE(stamp_, Stamp{});
  // This cache is a temporary and gone after the line, so the next instance depends on what was
  // written to the store.
  VideoInfoCache(Store()).Remember(clip_, stamp_, figures_);

  VideoInfoCache later(Store());
  VideoInfo found;
  ASSERT_TRUE(later.Find(clip_, stamp_, found));
  EXPECT_EQ(found, figures_);

  // Size and time are changed one at a time, to show that either alone makes the entry stale.
  Stamp longer = stamp_;
  longer.size += 1;
  Stamp rewritten = stamp_;
  rewritten.written += std::chrono::seconds(1);
  EXPECT_FALSE(later.Find(clip_, longer, found));
  EXPECT_FALSE(later.Find(clip_, rewritten, found));
  EXPECT_FALSE(later.Find(clip_ + ".other", stamp_, found));
  EXPECT_FALSE(later.Find(clip_, Stamp{}, found)) << "a file that cannot be read is never known";

  // New figures for a changed file replace the old ones.
  VideoInfo other = figures_;
  other.frameCount = 91;
  later.Remember(clip_, longer, other);
  VideoInfoCache third(Store());
  EXPECT_FALSE(third.Find(clip_, stamp_, found));
  ASSERT_TRUE(third.Find(clip_, longer, found));
  EXPECT_EQ(found.frameCount, 91);
}

TEST_F(VideoInfoCacheTest, DamagedOrImplausibleStoresAreIgnoredAndWrittenAgain) {
  // Path, size and time match the real clip exactly, so a miss below comes from the damage in that
  // row and not from a stale stamp.
  const std::string entry = R"("file": ")" + clip_ + R"(", "size": )" +
                            std::to_string(stamp_.size) + R"(, "written": )" +
                            std::to_string(stamp_.written.time_since_epoch().count());
  const char* figures = R"(, "width": 1280, "height": 720, "frameRate": 30, "frameCount": 90)";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"not JSON", "{\"format\": 1, \"clips\": [{"},
      {"cut short", std::string("{\"format\": 1, \"clips\": [{") + entry},
      {"another format", "{\"format\": 2, \"clips\": [{" + entry + figures + ", \"length\": 3}]}"},
      {"a field missing", "{\"format\": 1, \"clips\": [{" + entry + figures + "}]}"},
      {"a field of the wrong kind",
       "{\"format\": 1, \"clips\": [{" + entry + figures + ", \"length\": \"3\"}]}"},
      {"no frames", "{\"format\": 1, \"clips\": [{" + entry +
                        R"(, "width": 1280, "height": 720, "frameRate": 30, "frameCount": 0,)" +
                        R"( "length": 3}]})"},
      {"too large a picture", "{\"format\": 1, \"clips\": [{" + entry +
                                  R"(, "width": 100000, "height": 720, "frameRate": 30,)" +
                                  R"( "frameCount": 90, "length": 3}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Truncating removes the good store that the previous row's Remember left behind.
    std::ofstream(Store(), std::ios::trunc) << c.text;
    VideoInfoCache cache(Store());
    VideoInfo found;
    EXPECT_FALSE(cache.Find(clip_, stamp_, found));
    // After a miss, Remember must replace the damaged store with one that a new instance can read.
    cache.Remember(clip_, stamp_, figures_);
    VideoInfoCache later(Store());
    ASSERT_TRUE(later.Find(clip_, stamp_, found));
    EXPECT_EQ(found, figures_);
  }
  // The well-formed entry the cases were cut from is read.
  std::ofstream(Store(), std::ios::trunc)
      << "{\"format\": 1, \"clips\": [{" + entry + figures + ", \"length\": 3}]}";
  VideoInfo found;
  // This is the control for the rows above: if the shared text itself were malformed, they would
  // all miss for the wrong reason.
  EXPECT_TRUE(VideoInfoCache(Store()).Find(clip_, stamp_, found));
}

TEST_F(VideoInfoCacheTest, WithoutAFileNothingIsKept) {
  VideoInfoCache none("");
  none.Remember(clip_, stamp_, figures_);
  VideoInfo found;
  // The same instance is asked, so the figures must not be held in memory either.
  EXPECT_FALSE(none.Find(clip_, stamp_, found));
  EXPECT_FALSE(std::filesystem::exists(Store()));
}

}  // namespace
}  // namespace tinwing
