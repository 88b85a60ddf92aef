// FFmpeg is opened at run time: the libraries the build was compiled against load with every
// function the decoders call, and a missing, older or foreign library is refused with a message
// that names it, leaving the table empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backends/ffmpeg/ffmpeg_library.h"

namespace tinwing {
namespace {

TEST(FfmpegLibraryTest, BuiltLibrariesLoadWithEveryFunctionAndTheirHeadersMajorVersion) {
  FfmpegFunctions functions;
  std::string error;
  ASSERT_TRUE(OpenFfmpegLibraries(BuiltFfmpegLibraries(), functions, error)) << error;
#define TINWING_EXPECT_RESOLVED(library, name) EXPECT_NE(functions.name, nullptr) << #name;
  TINWING_FFMPEG_FUNCTIONS(TINWING_EXPECT_RESOLVED)
#undef TINWING_EXPECT_RESOLVED
  EXPECT_EQ(functions.avformat_version() >> 16, unsigned{LIBAVFORMAT_VERSION_MAJOR});
  EXPECT_EQ(functions.avcodec_version() >> 16, unsigned{LIBAVCODEC_VERSION_MAJOR});
  // A function from the table works: an error code reads as FFmpeg's text for it.
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  EXPECT_EQ(functions.av_strerror(AVERROR_EOF, text, sizeof text), 0);
  EXPECT_STREQ(text, "End of file");
}

TEST(FfmpegLibraryTest, UnusableLibrariesAreRefusedByName) {
  struct Case {
    const char* what;
    FfmpegLibraryIndex library;
    std::string soname;          // empty: the built one
    unsigned headerVersion = 0;  // 0: the built one
    std::string expected;        // part of the message
  };
  const std::vector<FfmpegLibraryFile> built = BuiltFfmpegLibraries();
  const unsigned codec = built[kAvCodec].headerVersion;
  const Case cases[] = {
      {"missing", kAvCodec, "libavcodec.so.0", 0, "cannot load libavcodec.so.0"},
      {"newer major needed", kAvFormat, "", built[kAvFormat].headerVersion + (1u << 16),
       built[kAvFormat].soname + " is version"},
      {"newer minor needed", kAvCodec, "", (codec & ~0xFFFFu) | ((((codec >> 8) & 0xFF) + 1) << 8),
       "or a later"},
      {"a library that is not FFmpeg", kSwScale, "libz.so.1", 0,
       "libz.so.1 has no function swscale_version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<FfmpegLibraryFile> files = built;
    if (!c.soname.empty()) files[c.library].soname = c.soname;
    if (c.headerVersion != 0) files[c.library].headerVersion = c.headerVersion;
    FfmpegFunctions functions;
    std::string error;
    EXPECT_FALSE(OpenFfmpegLibraries(files, functions, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(functions.avformat_open_input, nullptr);
    EXPECT_EQ(functions.avutil_version, nullptr);
  }
  FfmpegFunctions functions;
  std::string error;
  EXPECT_FALSE(OpenFfmpegLibraries({built[kAvUtil]}, functions, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace tinwing
