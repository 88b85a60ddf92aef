// The script player: parsing (every malformed script is refused with the step and the field),
// and playing: clicks and taps that reach a button, key presses of one frame, holds, axes,
// expectations that pass or fail with a message naming the step, waits that time out, and a run
// that ends before the script does.
#include "engine/core/script_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "harness/harness.h"
#include "platform/ui_widgets.h"

namespace tinwing {
namespace {

// The list holds eleven entries, but the leading note has no "do" and yields no step, so ten steps
// come out. It still takes up a place in the numbering, which is why the first step is number 2.
TEST(ScriptParse, AWellFormedScriptReadsEveryAction) {
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(ParseScript(R"([
    {"comment": "a note, not a step"},
    {"do": "click", "object": "Btn_Play", "frame": 3},
    {"do": "tap", "object": "Btn_Play", "time": 1.5},
    {"do": "press", "key": "Enter", "after": 0.5, "comment": "why"},
    {"do": "hold", "key": "K", "seconds": 2},
    {"do": "axis", "axis": "Vertical", "value": -0.5},
    {"do": "tilt", "value": [0, -0.4, -0.9]},
    {"do": "wait_active", "object": "Menu", "timeout": 5},
    {"do": "wait_gone", "object": "Crate", "timeout": 2},
    {"do": "expect_text", "object": "Coins", "value": "12"},
    {"do": "screenshot", "file": "shot.png"}])",
                          steps, error))
      << error;
  ASSERT_EQ(steps.size(), 10u);
  EXPECT_EQ(steps[0].number, 2) << "numbered by place in the list";
  EXPECT_EQ(steps[0].frame, 3);
  EXPECT_DOUBLE_EQ(steps[1].time, 1.5);
  // Key names in the script are turned into Key values while parsing, so a misspelt name is
  // refused before a run starts.
  EXPECT_EQ(steps[2].key, Key::Enter);
  EXPECT_DOUBLE_EQ(steps[2].after, 0.5);
  EXPECT_EQ(steps[3].key, Key::K);
  EXPECT_DOUBLE_EQ(steps[3].seconds, 2);
  EXPECT_FLOAT_EQ(steps[4].axisValue, -0.5f);
  // The three numbers of a tilt become x, y and z in that order, so -0.4, the middle one, lands in
  // y.
  EXPECT_FLOAT_EQ(steps[5].tilt.y, -0.4f);
  EXPECT_DOUBLE_EQ(steps[6].timeout, 5);
  EXPECT_EQ(steps[7].action, ScriptStep::Action::WaitGone);
  EXPECT_EQ(steps[7].object, "Crate");
  EXPECT_DOUBLE_EQ(steps[7].timeout, 2);
  EXPECT_EQ(steps[8].text, "12");
  EXPECT_EQ(steps[9].file, "shot.png");
  // A step describes itself by its number and not by its index. Index 8 plus one for counting from
  // 1 plus one for the note gives step 10, the place a reader finds by counting the entries in the
  // script.
  EXPECT_EQ(steps[8].Describe(), "step 10 (expect_text \"Coins\")");
}

// Each case breaks one rule, and its message holds just the start of the expected error. The table
// covers the JSON text, the outer list, the step's shape, its action, its fields and their ranges.
// An unknown field such as "kee" is refused rather than ignored, and "step 2" in that case shows
// that the count goes on past a good step.
TEST(ScriptParse, MalformedScriptsAreRefusedWithTheStepAndTheField) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"", "not valid JSON"},
      {"[{\"do\": \"press\", \"key\": \"A\"}", "not valid JSON"},
      {R"({"do": "press"})", "a script is a JSON list of steps"},
      {R"([42])", "step 1: is not an object"},
      {R"([{"key": "A"}])", "step 1: \"do\": missing or not text"},
      {R"([{"do": "jump"}])", "step 1: \"do\": unknown action \"jump\""},
      {R"([{"do": "press", "key": "A"}, {"do": "press", "kee": "A"}])",
       "step 2: unknown field \"kee\""},
      {R"([{"do": "press", "key": "Hyper"}])", "step 1: \"key\": unknown key \"Hyper\""},
      {R"([{"do": "press"}])", "step 1: \"key\": missing"},
      {R"([{"do": "hold", "key": "A"}])", "step 1: \"seconds\": missing"},
      {R"([{"do": "hold", "key": "A", "seconds": -1}])", "step 1: \"seconds\": must be"},
      {R"([{"do": "click"}])", "step 1: \"object\": missing"},
      {R"([{"do": "click", "object": ""}])", "step 1: \"object\": missing or not a non-empty"},
      {R"([{"do": "click", "object": "B", "frame": 1, "time": 2}])", "step 1: give at most one of"},
      {R"([{"do": "click", "object": "B", "frame": -3}])", "step 1: \"frame\": must be"},
      {R"([{"do": "click", "object": "B", "frame": 1.5}])", "step 1: \"frame\": must be"},
      {R"([{"do": "click", "object": "B", "time": "soon"}])", "step 1: \"time\": must be"},
      {R"([{"do": "axis", "axis": "Sideways", "value": 1}])", "step 1: \"axis\": \"Sideways\""},
      {R"([{"do": "axis", "axis": "Vertical", "value": 3}])", "step 1: \"value\": must be -1..1"},
      {R"([{"do": "tilt", "value": [0, 1]}])", "step 1: \"value\": must be [x, y, z]"},
      {R"([{"do": "expect_text", "object": "L", "value": 12}])",
       "step 1: \"value\": missing or not text"},
      {R"([{"do": "screenshot"}])", "step 1: \"file\": missing"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(ParseScript(c.script, steps, error)) << c.script;
    // rfind with position 0 can match at the very start only, so this is a "begins with" check.
    // The rest of an error may be reworded, but the step and the field must come first.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.script << "\n  gave: " << error;
    // A refused script hands over nothing, not even the good steps before the bad one, as in the
    // "kee" case where step 1 is valid.
    EXPECT_TRUE(steps.empty());
  }
}

TEST(ScriptParse, AMissingFileIsNamed) {
  std::vector<ScriptStep> steps;
  std::string error;
  // Unlike a parse error, this one opens with the path, since there is no step to name yet.
  EXPECT_FALSE(LoadScriptFile("/nonexistent/run.json", steps, error));
  EXPECT_EQ(error, "script /nonexistent/run.json: cannot be read");
}

// A button in the middle of the window and a label, with the script player in the harness's
// engine. The harness clears input edges after each frame, as a device backend would before it.
class ScriptPlayTest : public ::testing::Test {
 protected:
  // Loads the scene, hooks the button and adds a player for the script. It has to come first in a
  // test, because player is null until then. The click listener goes on after the load, as the
  // button does not exist before it. Tests with several scripts call this once for each, and
  // player then points to the newest one.
  void Play(const std::string& script) {
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Btn_Go", "components": [{"type": "RectPlacement", "fields": {"size": [300, 200]}},
                                          {"type": "Image"}, {"type": "Button"}]},
        {"name": "Label", "components": [{"type": "RectPlacement", "fields": {"offset": [0, 400]}},
                                         {"type": "Text", "fields": {"text": "ready"}}]},
        {"name": "Later", "active": false, "components": [{"type": "RectPlacement"}]}]}]})"))
        << h.lastError();
    h.Find("Btn_Go")->Get<Button>()->AddClickListener([this] {
      ++clicks;
      clickFrame = static_cast<long long>(h.world().time().frameCount());
    });
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(ParseScript(script, steps, error)) << error;
    // The engine takes over the player through the unique_ptr, and the fixture keeps only a plain
    // pointer to it, for as long as the harness lives.
    player = &h.engine().AddSubsystem(
        std::make_unique<ScriptPlayer>(h.world(), std::move(steps), false, ScriptPlayer::Hooks{}));
  }
  // Stops on success or failure, whichever comes first. The frame limit, ten seconds at 60 frames
  // a second, keeps a stuck script from hanging the test, and the caller's checks then fail
  // instead.
  void RunUntilDone(int maxFrames = 600) {
    for (int i = 0; i < maxFrames && !player->finished() && !player->failed(); ++i) h.Step();
  }

  Harness h;
  ScriptPlayer* player = nullptr;
  int clicks = 0;
  // -1 stands for "not clicked yet", which no frame count can equal.
  long long clickFrame = -1;
};

TEST_F(ScriptPlayTest, AClickOrATapOnTheCentreReachesTheButtonOnce) {
  for (const char* action : {"click", "tap"}) {
    SCOPED_TRACE(action);
    clicks = 0;
    // Counted from the current frame, because the second pass shares the harness with the first
    // and need not start at frame zero.
    const long long due = static_cast<long long>(h.world().time().frameCount()) + 5;
    Play(std::string(R"([{"do": ")") + action + R"(", "object": "Btn_Go", "frame": )" +
         std::to_string(due) + "}]");
    RunUntilDone();
    EXPECT_TRUE(player->finished());
    EXPECT_FALSE(player->failed()) << player->failure();
    EXPECT_EQ(clicks, 1);
    // Due at its frame (checked after that frame's logic); down in the next, up and clicked in
    // the one after.
    EXPECT_EQ(clickFrame, due + 2);
  }
}

TEST_F(ScriptPlayTest, APressLastsOneFrameAndAHoldItsSeconds) {
  Play(R"([{"do": "press", "key": "Enter"}, {"do": "hold", "key": "Space", "seconds": 0.5}])");
  // A press takes three frames to see through: scheduled in the first, down in the second, up
  // again in the third.
  h.Step();  // the press is scheduled after this frame's logic
  h.Step();
  EXPECT_TRUE(h.input().GetKey(Key::Enter));
  h.Step();
  EXPECT_FALSE(h.input().GetKey(Key::Enter));
  // Watches for a full second, twice the length of the hold, so a key that never came up would be
  // counted about sixty times.
  int held = 0;
  for (int i = 0; i < 60; ++i) {
    h.Step();
    if (h.input().GetKey(Key::Space)) ++held;
  }
  // 0.5 s at 60 frames a second is 30 frames. One frame either way is allowed for rounding at the
  // ends of the hold.
  EXPECT_GE(held, 29);
  EXPECT_LE(held, 31);
  EXPECT_TRUE(player->finished());
}

TEST_F(ScriptPlayTest, AxesAndTiltAreHeldUntilChanged) {
  Play(R"([{"do": "axis", "axis": "Horizontal", "value": -0.5},
           {"do": "tilt", "value": [0.1, -0.4, -0.9]},
           {"do": "axis", "axis": "Horizontal", "value": 0, "after": 0.5}])");
  // Ten frames are about 0.17 s, so the third step, due 0.5 s after the one before it, has not run
  // yet.
  h.Step(10);
  EXPECT_FLOAT_EQ(h.input().virtualAxis("Horizontal"), -0.5f);
  EXPECT_FLOAT_EQ(h.input().acceleration().y, -0.4f);
  EXPECT_TRUE(h.input().hasAccelerometer());
  // Fifty frames in all are past the half second. The axis is back at 0 while the tilt keeps its
  // value, so setting one leaves the other alone.
  h.Step(40);
  EXPECT_FLOAT_EQ(h.input().virtualAxis("Horizontal"), 0);
  EXPECT_FLOAT_EQ(h.input().acceleration().x, 0.1f);
}

// "Later" is in the scene but inactive, and the player treats it as absent: a click on it fails,
// waiting for it to turn active times out, and waiting for it to be gone passes. A button that
// exists but has no text gets a message of its own, apart from that of a missing object.
TEST_F(ScriptPlayTest, ExpectationsPassOrFailNamingTheStep) {
  struct Case {
    const char* script;
    const char* failure;  // empty: the script passes
  } cases[] = {
      {R"([{"do": "expect_text", "object": "Label", "value": "ready"}])", ""},
      {R"([{"do": "expect_text", "object": "Label", "value": "go"}])",
       R"(step 1 (expect_text "Label"): reads "ready", expected "go")"},
      {R"([{"do": "expect_text", "object": "Btn_Go", "value": "go"}])",
       R"(step 1 (expect_text "Btn_Go"): "Btn_Go" has no text label)"},
      {R"([{"do": "press", "key": "A"}, {"do": "click", "object": "Btn_Nope"}])",
       R"(step 2 (click "Btn_Nope"): no active object is named "Btn_Nope")"},
      {R"([{"do": "click", "object": "Later"}])",
       R"(step 1 (click "Later"): no active object is named "Later")"},
      {R"([{"do": "wait_active", "object": "Later", "timeout": 1}])",
       R"(step 1 (wait_active "Later"): no active object was named "Later" within 1 s)"},
      {R"([{"do": "wait_gone", "object": "Later", "timeout": 1}])", ""},
      {R"([{"do": "wait_gone", "object": "Label", "timeout": 1}])",
       R"(step 1 (wait_gone "Label"): an active object was still named "Label" after 1 s)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Play(c.script);
    RunUntilDone();
    EXPECT_EQ(player->failure(), c.failure);
    // A script counts as finished exactly when no failure text is expected, so a failed one must
    // not report itself as finished too.
    EXPECT_EQ(player->finished(), *c.failure == 0);
  }
}

TEST_F(ScriptPlayTest, AWaitEndsWhenTheObjectTurnsActive) {
  Play(R"([{"do": "wait_active", "object": "Later"},
           {"do": "expect_text", "object": "Label", "value": "ready"}])");
  h.Step(30);
  EXPECT_FALSE(player->finished());
  h.FindAny("Later")->SetActive(true);
  // One frame is enough for both steps: once the wait ends, the expectation after it is checked in
  // the same frame.
  h.Step(1);
  EXPECT_TRUE(player->finished());
}

TEST_F(ScriptPlayTest, AWaitForAGoneObjectEndsWhenItIsDestroyed) {
  Play(R"([{"do": "wait_gone", "object": "Btn_Go"},
           {"do": "expect_text", "object": "Label", "value": "ready"}])");
  h.Step(30);
  EXPECT_FALSE(player->finished());
  h.world().Destroy(*h.Find("Btn_Go"));
  // Up to two frames are given here for the destroyed button to drop out and for the expectation
  // after the wait to be checked.
  h.Step(2);
  EXPECT_TRUE(player->finished());
  EXPECT_FALSE(player->failed()) << player->failure();
}

TEST_F(ScriptPlayTest, ARunThatStopsEarlyFailsWithTheFirstStepNotDone) {
  Play(R"([{"do": "press", "key": "A"}, {"do": "press", "key": "B", "time": 100}])");
  h.Step(10);
  // Step 2 is due at 100 s and only ten frames have run. RunEnded turns the pending step into a
  // failure, so a run that is cut short cannot pass as a good one.
  player->RunEnded();
  EXPECT_EQ(player->failure(), "step 2 (press): the run ended before this step was done");
}

TEST_F(ScriptPlayTest, AScreenshotWithNoWindowIsSkipped) {
  Play(R"([{"do": "screenshot", "file": "never.png"}])");
  h.Step(2);
  // The step counts as done although no picture was taken, so a script with screenshots can also
  // run headless.
  EXPECT_TRUE(player->finished());
  EXPECT_FALSE(player->failed());
}

}  // namespace
}  // namespace tinwing
