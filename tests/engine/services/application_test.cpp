/*
 * Checks how a web link gets from the game to the desktop's link opener, and what the application
 * reports about itself. A link is first tested for its scheme, host, characters and length, then
 * handed over as a single argument of the opener. The launch test runs that whole path with a
 * small script as the opener, which records what it received. Refusals and failed starts must also
 * show in the log, so its counters are read before and after the call.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/services/desktop_application.h"
#include "platform/log.h"

namespace tinwing {
namespace {

namespace fs = std::filesystem;

TEST(OpenUrl, OnlyPlainHttpAndHttpsLinksAreAccepted) {
  struct Case {
    // A std::string and not a plain pointer, because one case contains a NUL. Its length of 21
    // covers the 20 characters up to the last slash and the NUL itself.
    std::string url;
    bool accepted;
  } cases[] = {
      {"https://example.com/tinwing", true},
      {"http://example.com", true},
      {"HTTPS://Example.com/a?b=c&d=e#f", true},
      {"https://example.com/a%20b", true},
      {"https://example.com/$(touch$IFS/x);rm", true},  // legal URL characters, harmless in argv
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,hi", false},
      {"ftp://example.com", false},
      {"https:example.com", false},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"-e https://example.com", false},
      {"", false},
      {" https://example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--help", false},
      {std::string("https://example.com/\0x", 21), false},
      {"https://example.com/`id`", false},
      {"https://example.com/\"quoted\"", false},
      {"https://example.com/back\\slash", false},
      {"https://ex\xc3\xa4mple.com", false},
      {"https://example.com/" + std::string(kMaxUrlLength, 'a'), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsOpenableUrl(c.url), c.accepted) << c.url;
  }
}

TEST(OpenUrl, TheLinkIsOneArgumentOfTheOpener) {
  const std::string url = "https://example.com/?q=$(reboot);x|y&z";
  const auto args = OpenerArguments("xdg-open", url);
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], "xdg-open");
  EXPECT_EQ(args[1], url);
}

// Runs the real launch path with a recording script in place of the browser opener.
TEST(OpenUrl, LaunchesTheOpenerWithoutAShell) {
  const fs::path dir = fs::temp_directory_path() / ("tinwing_open_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "opener.sh";
  const fs::path record = dir / "args.txt";
  const fs::path canary = dir / "canary";
  {
    // The inner block closes the script before it is run, as Linux refuses to execute a file still
    // open for writing. The script writes to a second name and then renames it, so the record
    // appears only when complete.
    std::ofstream out(script);
    out << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << record.string() << ".tmp\"\nmv \""
        << record.string() << ".tmp\" \"" << record.string() << "\"\n";
  }
  fs::permissions(script, fs::perms::owner_all);

  DesktopApplication app(script.string());
  // If a shell ever read this link, the touch inside it would create the canary file.
  const std::string url = "https://example.com/?a=$(touch$IFS" + canary.string() + ");b&c='q'";
  ASSERT_TRUE(app.OpenUrl(url));
  // The opener runs as a separate process, so the test waits for its record, up to 5 s.
  for (int i = 0; i < 500 && !fs::exists(record); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(record);
  std::string count, arg;
  std::getline(in, count);
  std::getline(in, arg);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(arg, url);
  EXPECT_FALSE(fs::exists(canary));

  const int warnings = LogCount(LogLevel::Warning);
  EXPECT_FALSE(app.OpenUrl("file:///etc/passwd"));
  EXPECT_EQ(LogCount(LogLevel::Warning), warnings + 1);

  const int errors = LogCount(LogLevel::Error);
  DesktopApplication missing((dir / "no_such_opener").string());
  EXPECT_FALSE(missing.OpenUrl("https://example.com"));  // a failed start is not a success
  EXPECT_EQ(LogCount(LogLevel::Error), errors + 1);
  fs::remove_all(dir);
}

TEST(DesktopApplicationState, QuitAndPlatform) {
  DesktopApplication app;
  EXPECT_FALSE(app.quitRequested());
  app.Quit();
  // Quit only raises a flag for the main loop to read; the process goes on.
  EXPECT_TRUE(app.quitRequested());
  EXPECT_EQ(app.platform(), Platform::Desktop);
  EXPECT_FALSE(app.editor());
}

}  // namespace
}  // namespace tinwing
