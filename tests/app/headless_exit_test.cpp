// The real binary, run headless on a copy of the shipped content: bad content ends the run with
// exit code 65 and the loader's one message on stderr; intact content runs to the summary line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Each row of a case table gets its own fresh copy of the content directory, with at most one file
// overwritten, and a child process started on that copy. RunTinwing blocks until the child ends,
// then hands back its exit code and both output streams, which travel through files in the row's
// work directory. That directory must therefore exist before the call, and it is removed only
// after the row's checks.
extern char** environ;

namespace tinwing {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  // Stays -1 when the child cannot be started or is ended by a signal; a normal exit gives 0 to
  // 255, so -1 matches no expected code.
  int exitCode = -1;
  std::string out, err;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs the binary with `args` (an argument vector: no shell), stdout and stderr into files.
RunResult RunTinwing(const fs::path& work, const std::vector<std::string>& args) {
  std::vector<std::string> all = {TINWING_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers lead into the strings of `all`, which must not be resized or destroyed before
  // the spawn.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path outPath = work / "stdout.txt", errPath = work / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child opens descriptors 1 and 2 onto the files itself, so the test's own output stays
  // where it was.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  RunResult r;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The failure is recorded without ending the test, so the caller still gets a result; there is
  // no child to wait for.
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return r;
  }
  int status = 0;
  // Both files are complete only once the child has ended, so the wait comes before the reads.
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadAll(outPath);
  r.err = ReadAll(errPath);
  return r;
}

TEST(HeadlessRun, DamagedContentExitsWith65AndTheLoadersMessage) {
  struct Case {
    const char* what;
    const char* file;  // relative to the content copy; empty: left intact
    const char* text;
    int exitCode;
    const char* message;  // expected on stderr (empty: none)
  } cases[] = {
      {"intact", "", "", 0, ""},
      {"catalog price not a number", "resources/Scriptable Objects/PlayerAirplanes.json",
       R"({"type": "DataAirplanes", "fields": {"Airplanes": [{"Name": "Sparrow",
           "PlayerAirplane": {"template": "airplane_sparrow"}, "Price": "a lot"}]}})",
       65, "resources/Scriptable Objects/PlayerAirplanes.json at /fields/Airplanes/0/Price: "},
      {"airplane template with an unknown component", "templates/airplane_sparrow.json",
       R"({"name": "Sparrow", "components": [{"type": "Propeller"}]})", 65,
       "templates/airplane_sparrow.json at /components/0/type: unknown component type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Process id plus row index keeps runs and rows apart: the second row's directory ends in
    // "-1".
    const fs::path work =
        fs::temp_directory_path() /
        ("tinwing-headless-exit-" + std::to_string(::getpid()) + "-" + std::to_string(&c - cases));
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(TINWING_CONTENT_DIR, work / "content", fs::copy_options::recursive);
    // The temporary stream closes at the end of this statement, so the damaged text is on disk
    // before the child starts.
    if (*c.file != '\0') std::ofstream(work / "content" / c.file, std::ios::trunc) << c.text;

    const RunResult r =
        RunTinwing(work, {"--headless", "--content", (work / "content").string(), "--generated",
                          TINWING_GENERATED_DIR, "--data-dir", (work / "data").string(), "--scene",
                          "S3_CityToy", "--frames", "30"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (*c.message != '\0') {
      EXPECT_NE(r.err.find(std::string("tinwing: ") + c.message), std::string::npos) << r.err;
      EXPECT_EQ(r.out.find("\"frames\""), std::string::npos) << "no summary after a failure";
    } else {
      EXPECT_NE(r.out.find("\"scene\":\"S3_CityToy\""), std::string::npos) << r.out;
    }
    fs::remove_all(work);
  }
}

}  // namespace
}  // namespace tinwing
