#include "fuzz_engine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/install.h"
#include "platform/module.h"
#include "platform/log.h"

namespace tinwing::fuzz {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "fuzz setup: %s\n", what.c_str());
  std::abort();
}

std::string MakeTempDir(const char* prefix) {
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) Die("cannot create a directory like " + pattern);
  return buf.data();
}

// Links every entry of `from` into `to`. Folders named in `copyAsFolders`, and every folder
// below them, become real folders whose files are linked one by one.
void LinkEntries(const fs::path& from, const fs::path& to,
                 const std::vector<std::string>& copyAsFolders, bool deep = false) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(from, ec)) {
    const std::string name = e.path().filename().string();
    const fs::path target = to / name;
    bool asFolder = deep;
    for (const std::string& f : copyAsFolders) asFolder = asFolder || f == name;
    if (asFolder && e.is_directory(ec)) {
      fs::create_directories(target, ec);
      LinkEntries(e.path(), target, {}, true);
    } else {
      fs::create_symlink(e.path(), target, ec);
    }
    if (ec) Die("cannot link " + e.path().string() + ": " + ec.message());
  }
  if (ec) Die("cannot list " + from.string() + ": " + ec.message());
}

struct Root {
  std::string path;
  Root() {
    path = MakeTempDir("tinwing-fuzz-content");
    LinkEntries(TINWING_FUZZ_CONTENT_DIR, path, {"templates", "resources"});
  }
  ~Root() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

const std::string& ContentRoot() {
  static Root root;
  return root.path;
}

void WriteContentFile(const std::string& relative, const uint8_t* data, std::size_t size) {
  const fs::path p = fs::path(ContentRoot()) / relative;
  std::error_code ec;
  fs::remove(p, ec);  // a link to the repository's file is replaced, never written through
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) Die("cannot write " + p.string());
}

// The fuzz-only component that names the template under test.
void InstallFuzzTypes(ModuleRegistrar& r) { r.RegisterComponent<FuzzTemplateHolder>(); }

std::unique_ptr<Engine> MakeEngine() {
  // Nothing is printed, so a long run does not drown its own report in loader messages.
  SetLogLevel(static_cast<LogLevel>(static_cast<int>(LogLevel::Error) + 1));
  static ScratchDir dataDir;  // the log file's folder, shared by every engine of the process
  auto engine = std::make_unique<Engine>();
  Engine& e = *engine;
  EngineSetup setup;
  setup.audioDevice = false;
  setup.modules = {InstallGame, InstallFuzzTypes};
  EngineConfig& config = setup.config;
  config.contentDir = ContentRoot();
  config.generatedDir = TINWING_FUZZ_GENERATED_DIR;
  config.dataDir = dataDir.path();
  config.seed = 1;
  config.headless = true;
  config.useStore = false;
  std::string error;
  if (StartEngine(e, setup, error) != StartFailure::None) Die("engine start failed: " + error);
  return engine;
}

void ReportRefusal(const std::string& what) {
  static const bool verbose = std::getenv("TINWING_FUZZ_VERBOSE") != nullptr;
  if (verbose) std::fprintf(stderr, "refused: %s\n", what.c_str());
}

ScratchDir::ScratchDir() : path_(MakeTempDir("tinwing-fuzz")) {}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

}  // namespace tinwing::fuzz
