/*
 * Loads SDL2_mixer at run time, fills a table with its function pointers and accepts it after a
 * version check. LoadMixer wraps this in a single attempt whose outcome, good or bad, is shared by
 * later callers.
 */
#include "engine/backends/mixer/mixer_library.h"

#include <dlfcn.h>

#include <mutex>

namespace tinwing {

bool OpenMixerLibrary(const std::string& soname, MixerFunctions& out, std::string& error) {
  // Lazy binding: only the functions called are resolved, and only when first called. Never
  // unmapped, even when refused, so that what its initialisers allocated stays reachable.
  void* handle = dlopen(soname.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* why = dlerror();
    error = "cannot load " + soname + ": " + (why ? why : "not found");
    return false;
  }
  // Filled aside and copied to out at the end, so a refused library leaves the caller's table
  // untouched.
  MixerFunctions found;
#define TINWING_MIXER_RESOLVE(name)                                          \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(handle, #name)); \
  if (found.name == nullptr) {                                               \
    dlclose(handle);                                                         \
    error = soname + " has no function " #name;                              \
    return false;                                                            \
  }
  TINWING_MIXER_FUNCTIONS(TINWING_MIXER_RESOLVE)
#undef TINWING_MIXER_RESOLVE
  const SDL_version* v = found.Mix_Linked_Version();
  // With a 2.6 header, library 2.8 passes while 2.4 and 3.0 are refused.
  if (v == nullptr || v->major != SDL_MIXER_MAJOR_VERSION || v->minor < SDL_MIXER_MINOR_VERSION) {
    error = soname + " is version " +
            (v ? std::to_string(v->major) + "." + std::to_string(v->minor) + "." +
                     std::to_string(v->patch)
               : std::string("unknown")) +
            ", the game needs " + std::to_string(SDL_MIXER_MAJOR_VERSION) + "." +
            std::to_string(SDL_MIXER_MINOR_VERSION) + " or a later " +
            std::to_string(SDL_MIXER_MAJOR_VERSION) + ".x";
    // Gives back the handle; RTLD_NODELETE keeps the library mapped.
    dlclose(handle);
    return false;
  }
  out = found;
  return true;
}

const MixerFunctions* LoadMixer(std::string& error) {
  static std::once_flag once;
  static MixerFunctions functions;
  static bool ok = false;
  static std::string failure;
  // Threads arriving during the first attempt wait here; afterwards the statics are only read. A
  // failure is remembered too, so installing the library later has no effect until the process
  // restarts.
  std::call_once(once, [] { ok = OpenMixerLibrary(kMixerSoname, functions, failure); });
  if (!ok) {
    error = failure;
    return nullptr;
  }
  return &functions;
}

}  // namespace tinwing
