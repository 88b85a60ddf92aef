#include "engine/backends/ffmpeg/ffmpeg_library.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/log.h"

extern "C" {
#include <libavutil/macros.h>
}

namespace tinwing {

namespace {

std::string VersionText(unsigned v) {
  return std::to_string(v >> 16) + "." + std::to_string((v >> 8) & 0xFF) + "." +
         std::to_string(v & 0xFF);
}

// The built libraries, loaded at most once per process.
struct LoadedFfmpeg {
  std::once_flag once;
  std::atomic<bool> begun{false};
  std::thread loader;
  FfmpegFunctions functions;
  bool ok = false;
  std::string error;

  void Load() {
    if (std::getenv("TINWING_NO_FFMPEG") != nullptr)
      error = "TINWING_NO_FFMPEG is set";
    else
      ok = OpenFfmpegLibraries(BuiltFfmpegLibraries(), functions, error);
    if (ok) {
      // FFmpeg prints every probing doubt to stderr; the decoders report failures themselves,
      // naming the file, so only fatal library messages are let through.
      functions.av_log_set_level(AV_LOG_FATAL);
    } else {
      LogError("FFmpeg is not available (" + error +
               "); the game goes on without video and without sounds decoded from files");
    }
  }
  ~LoadedFfmpeg() {
    if (loader.joinable()) loader.join();
  }
};

LoadedFfmpeg& Loaded() {
  static LoadedFfmpeg loaded;
  return loaded;
}

}  // namespace

std::vector<FfmpegLibraryFile> BuiltFfmpegLibraries() {
  std::vector<FfmpegLibraryFile> files(kFfmpegLibraries);
  files[kAvUtil] = {"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), LIBAVUTIL_VERSION_INT};
  files[kSwResample] = {"libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
                        LIBSWRESAMPLE_VERSION_INT};
  files[kSwScale] = {"libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
                     LIBSWSCALE_VERSION_INT};
  files[kAvCodec] = {"libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                     LIBAVCODEC_VERSION_INT};
  files[kAvFormat] = {"libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
                      LIBAVFORMAT_VERSION_INT};
  return files;
}

bool OpenFfmpegLibraries(const std::vector<FfmpegLibraryFile>& files, FfmpegFunctions& out,
                         std::string& error) {
  if (files.size() != kFfmpegLibraries) {
    error = "expected " + std::to_string(kFfmpegLibraries) + " FFmpeg libraries";
    return false;
  }
  void* handles[kFfmpegLibraries] = {};
  const auto fail = [&](std::string message) {
    for (void* handle : handles)
      if (handle != nullptr) dlclose(handle);
    error = std::move(message);
    return false;
  };
  for (int i = 0; i < kFfmpegLibraries; ++i) {
    // Lazy binding: only the functions called are resolved, and only when first called. A
    // library is never unmapped, even when it is refused: what its initialisers allocated stays
    // reachable (and the leak checker of the sanitizer build sees where it came from).
    handles[i] = dlopen(files[i].soname.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (handles[i] == nullptr) {
      const char* why = dlerror();
      return fail("cannot load " + files[i].soname + ": " + (why ? why : "not found"));
    }
  }
  FfmpegFunctions found;
#define TINWING_FFMPEG_RESOLVE(library, name)                                          \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(handles[library], #name)); \
  if (found.name == nullptr) return fail(files[library].soname + " has no function " #name);
  TINWING_FFMPEG_FUNCTIONS(TINWING_FFMPEG_RESOLVE)
#undef TINWING_FFMPEG_RESOLVE
  const unsigned versions[kFfmpegLibraries] = {found.avutil_version(), found.swresample_version(),
                                               found.swscale_version(), found.avcodec_version(),
                                               found.avformat_version()};
  for (int i = 0; i < kFfmpegLibraries; ++i) {
    const unsigned want = files[i].headerVersion, have = versions[i];
    if (have >> 16 != want >> 16 || (have >> 8 & 0xFF) < (want >> 8 & 0xFF)) {
      return fail(files[i].soname + " is version " + VersionText(have) + ", the game needs " +
                  std::to_string(want >> 16) + "." + std::to_string(want >> 8 & 0xFF) +
                  " or a later " + std::to_string(want >> 16) + ".x");
    }
  }
  out = found;
  return true;
}

void BeginFfmpegLoad() {
  LoadedFfmpeg& loaded = Loaded();
  if (loaded.begun.exchange(true)) return;
  loaded.loader = std::thread([&loaded] { std::call_once(loaded.once, [&] { loaded.Load(); }); });
}

const FfmpegFunctions* LoadFfmpeg(std::string& error) {
  LoadedFfmpeg& loaded = Loaded();
  // Begun here if not before: a thread of BeginFfmpegLoad would only wait for this one.
  loaded.begun = true;
  std::call_once(loaded.once, [&] { loaded.Load(); });
  if (!loaded.ok) {
    error = "FFmpeg is not available (" + loaded.error + ")";
    return nullptr;
  }
  return &loaded.functions;
}

bool FfmpegLoadBegun() { return Loaded().begun.load(); }

bool FfmpegAvailable() {
  std::string unavailable;
  return LoadFfmpeg(unavailable) != nullptr;
}

const FfmpegFunctions& Ffmpeg() { return Loaded().functions; }

}  // namespace tinwing
