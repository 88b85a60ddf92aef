# The layering rules of src/, checked on every #include line (run: cmake -DSRC=path/to/src -P
# layering_check.cmake; ctest runs it as the test "layering"):
# - game code (src/game/) includes only the platform API and game headers, never engine/;
# - platform headers (src/platform/*.h, what game code sees) include no engine/ header;
# - a library's headers are included only in its backend folder src/engine/backends/X/.
# The build enforces the first and the last with include paths as well; this check also catches a
# header reached by a relative path and says which rule a line breaks.

if(NOT SRC)
  message(FATAL_ERROR "layering check: pass -DSRC=<the src/ directory>")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)
if(NOT IS_DIRECTORY "${SRC}")
  message(FATAL_ERROR "layering check: ${SRC} is not a directory")
endif()

# Library: regular expression on the included name, then the folders (under src/) allowed to
# include it.
set(libraries SDL SDL_mixer SDL_ttf GL Bullet FFmpeg SQLite stb)
set(SDL_pattern "^SDL2?/|^SDL(_[a-z0-9_]+)?\\.h$")
set(SDL_mixer_pattern "SDL_mixer\\.h$")
set(SDL_ttf_pattern "SDL_ttf\\.h$")
set(GL_pattern "^(epoxy|GL|GLES[0-9]*)/")
set(Bullet_pattern "^bt[A-Za-z]*\\.h$|^(LinearMath|BulletCollision|BulletDynamics|BulletSoftBody)/")
set(FFmpeg_pattern "^lib(avcodec|avformat|avutil|avfilter|avdevice|swscale|swresample)/")
set(SQLite_pattern "^sqlite3(ext)?\\.h$")
set(stb_pattern "^stb_[a-z_]+\\.h$")
# SDL_mixer is an SDL library: its output opens SDL's audio subsystem.
set(SDL_allowed engine/backends/sdl engine/backends/mixer)
set(SDL_mixer_allowed engine/backends/mixer)
# Text is drawn by the GL backend from glyphs SDL_ttf renders.
set(SDL_ttf_allowed engine/backends/gl)
set(GL_allowed engine/backends/gl)
set(Bullet_allowed engine/backends/bullet)
set(FFmpeg_allowed engine/backends/ffmpeg)
set(SQLite_allowed engine/backends/sqlite)
set(stb_allowed engine/backends/stb)
# Single files that reach a second library, each for one reason.
#   gl_text.cpp: SDL_ttf hands glyphs over as SDL surfaces.
set(exceptions "engine/backends/gl/gl_text.cpp:SDL")

# The SDL pattern also matches the SDL_mixer and SDL_ttf headers; those have rules of their own.
set(SDL_excluded "SDL_mixer\\.h$|SDL_ttf\\.h$")

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.hpp" "${SRC}/*.cpp" "${SRC}/*.cc")
list(SORT files)
set(problems "")
foreach(file ${files})
  file(STRINGS "${SRC}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" included "${line}")
    string(REGEX MATCH "^[^/]+/[^/]+" folder "${file}")
    if(file MATCHES "^engine/backends/")
      string(REGEX MATCH "^engine/backends/[^/]+" folder "${file}")
    endif()

    if(file MATCHES "^game/" AND (included MATCHES "^engine/" OR included MATCHES "\\.\\./"))
      list(APPEND problems "src/${file}: includes \"${included}\": game code sees only src/platform/")
    endif()
    if(file MATCHES "^platform/[^/]+\\.h$" AND (included MATCHES "^engine/" OR included MATCHES "\\.\\./"))
      list(APPEND problems
           "src/${file}: includes \"${included}\": platform headers are what game code sees, so they include no engine header")
    endif()

    foreach(lib ${libraries})
      if(NOT included MATCHES "${${lib}_pattern}")
        continue()
      endif()
      if(DEFINED ${lib}_excluded AND included MATCHES "${${lib}_excluded}")
        continue()
      endif()
      list(FIND ${lib}_allowed "${folder}" allowedIndex)
      list(FIND exceptions "${file}:${lib}" exceptionIndex)
      if(allowedIndex EQUAL -1 AND exceptionIndex EQUAL -1)
        string(REPLACE ";" ", src/" where "${${lib}_allowed}")
        list(APPEND problems
             "src/${file}: includes <${included}>: ${lib} is included only under src/${where}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(LENGTH problems count)
  string(REPLACE ";" "\n  " text "${problems}")
  message(FATAL_ERROR "layering check: ${count} include(s) break the layering:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "layering check: ${count} files under src/ keep the layering")
