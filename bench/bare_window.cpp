// The least a program can do to show a frame: SDL2 window, GL 3.3 core context, one compiled and
// linked shader, one triangle, one swap. The yardstick for the game's start-up time
// (bench/launch_compare.py launches both). Prints, like the game's --frame-times, a JSON line
// with the CLOCK_MONOTONIC time at which the first frame was shown.
#include <SDL.h>
#include <epoxy/gl.h>
#include <time.h>

#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

const char* kVertex = R"(#version 330 core
void main() {
  vec2 p = vec2(float(gl_VertexID == 1), float(gl_VertexID == 2)) * 1.6 - 0.8;
  gl_Position = vec4(p, 0.0, 1.0);
})";
const char* kFragment = R"(#version 330 core
out vec4 o;
void main() { o = vec4(1.0, 0.6, 0.2, 1.0); })";

double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);
  GLuint program = glCreateProgram();
  for (auto [kind, source] :
       {std::pair{GL_VERTEX_SHADER, kVertex}, std::pair{GL_FRAGMENT_SHADER, kFragment}}) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  glViewport(0, 0, 1280, 720);
  glClearColor(0.3f, 0.5f, 0.85f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(program);
  glBindVertexArray(vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  SDL_GL_SwapWindow(window);
  const double shown = MonotonicSeconds();
  std::printf("{\"frames\":1,\"first_frame_clock\":%.6f}\n", shown);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
