// Scripted play: a JSON list of timed player actions that a run plays as if a player did them.
// The player injects input the way the tests do (into the world's Input, after the device backend
// has read its events), so a headless run and a windowed run of the same script see the same
// frames. Written for end-to-end checks and demos:
//
//   [{"do": "wait_active", "object": "Btn_Play"},
//    {"do": "click", "object": "Btn_Play", "after": 0.5},
//    {"do": "hold", "key": "Down", "seconds": 2},
//    {"do": "expect_text", "object": "CoinsValue", "value": "0"},
//    {"do": "screenshot", "file": "menu.png"}]
//
// Steps run in order. Each waits until it is due, then acts:
//   timing   "frame": N (the run's Nth frame or later), "time": S (S seconds of unscaled time
//            since the run began; a paused game still counts), "after": S (S seconds after the
//            previous step finished). None: due at once.
//   actions  click / tap {object}: the pointer (mouse, or a touch) goes down on the centre of the
//            active UI object, and up on the next frame; press {key}: down for one frame;
//            hold {key, seconds}; axis {axis, value}: holds a virtual axis (0 lets go); tilt
//            {value: [x, y, z]}: holds the device acceleration in g; wait_active {object,
//            timeout}: waits until an active object has that name (timeout in seconds, default
//            60); wait_gone {object, timeout}: waits until no active object has that name
//            (an object destroyed or switched off); expect_text {object, value}: the object's text
//            label reads exactly `value`; screenshot {file}: keeps this frame as a PNG (skipped,
//            with a note, with no window).
//   "comment" is ignored, and an entry holding only a comment is a note, not a step.
// Steps are checked after the frame's logic and before it is drawn, so a step sees the state the
// frame will show and its input reaches the next frame. A failed expect_text, an object name that
// no active object has, or a wait that times out fails the script with a message naming the step.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/subsystem.h"
#include "platform/input.h"
#include "platform/math.h"

namespace tinwing {

class World;

struct ScriptStep {
  enum class Action {
    Click,
    Tap,
    Press,
    Hold,
    Axis,
    Tilt,
    WaitActive,
    WaitGone,
    ExpectText,
    Screenshot
  };
  Action action = Action::Press;
  int number = 0;  // 1-based place in the script, for messages
  // Timing: at most one of these is set (>= 0).
  long long frame = -1;
  double time = -1;
  double after = -1;
  std::string object;            // click, tap, wait_active, wait_gone, expect_text
  Key key = Key::None;           // press, hold
  double seconds = 0;            // hold
  std::string axis;              // axis
  float axisValue = 0;           // axis
  Vec3 tilt;                     // tilt
  std::string text;              // expect_text
  std::string file;              // screenshot
  double timeout = 60;           // wait_active, wait_gone
  std::string Describe() const;  // "step 3 (click \"Btn_Play\")"
};

// Parses a script. False with a message naming the step and the field on a malformed script.
bool ParseScript(const std::string& json, std::vector<ScriptStep>& steps, std::string& error);
// Reads and parses a script file; the message names the file.
bool LoadScriptFile(const std::string& path, std::vector<ScriptStep>& steps, std::string& error);

class ScriptPlayer : public EngineSubsystem {
 public:
  struct Hooks {
    // Keeps the frame about to be drawn; empty when there is no window.
    std::function<void()> requestScreenshot;
    // Writes the kept frame; false with a message.
    std::function<bool(const std::string& file, std::string& error)> saveScreenshot;
  };
  // `clearInputEdges`: no device backend clears last frame's key and pointer edges (headless),
  // so the player does it first thing in each frame.
  ScriptPlayer(World& world, std::vector<ScriptStep> steps, bool clearInputEdges, Hooks hooks);

  void PollInput() override;
  void LateFrame() override;

  // Every step has run (and a kept screenshot has been written).
  bool finished() const { return next_ >= steps_.size() && !delivery_.active && saves_.empty(); }
  bool failed() const { return !failure_.empty(); }
  // "step 3 (click \"Btn_Nope\"): no active object is named \"Btn_Nope\"".
  const std::string& failure() const { return failure_; }
  // Called by the app when the run stops early: fails with the first step not run.
  void RunEnded();

 private:
  struct Delivery {
    bool active = false;
    ScriptStep::Action action = ScriptStep::Action::Press;
    int phase = 0;
    Vec2 position;
    Key key = Key::None;
    double releaseAt = 0;  // hold: unscaled time
  };
  bool Due(const ScriptStep& s) const;
  // Runs the step; true when it is done, false when it waits (or failed).
  bool Run(const ScriptStep& s);
  void Fail(const ScriptStep& s, const std::string& why);
  void Deliver();

  World& world_;
  std::vector<ScriptStep> steps_;
  bool clearInputEdges_;
  Hooks hooks_;
  std::size_t next_ = 0;
  double lastDoneTime_ = 0;
  double waitStarted_ = -1;
  Delivery delivery_;
  std::vector<std::pair<std::string, float>> axes_;
  bool tiltHeld_ = false;
  Vec3 tilt_;
  std::vector<std::string> saves_;  // screenshots kept this frame, written next frame
  std::string failure_;
};

}  // namespace tinwing
