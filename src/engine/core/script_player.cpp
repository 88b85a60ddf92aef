/*
 * Turns a JSON list into checked ScriptStep values and plays them against a World in list order.
 * Parsing reports the first bad step and hands back an empty list. While playing, LateFrame
 * decides whether the current step is due and runs it; a step that needs key or pointer input only
 * fills in delivery_, and PollInput of the following frames feeds that to the world's Input, one
 * phase per frame. LateFrame starts no further step while a delivery is active, so PollInput must
 * keep being called for the script to advance. The first message stored in failure_ stops the
 * script for good.
 */
#include "engine/core/script_player.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/ui_canvas.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"

namespace tinwing {

namespace {

using Json = nlohmann::json;
using Action = ScriptStep::Action;

struct ActionName {
  const char* name;
  Action action;
};
// Searched by name when parsing and by action for messages, so the order of rows is free. An
// action without a row could not be written in a script and would show as "?" in messages.
constexpr ActionName kActions[] = {
    {"click", Action::Click},
    {"tap", Action::Tap},
    {"press", Action::Press},
    {"hold", Action::Hold},
    {"axis", Action::Axis},
    {"tilt", Action::Tilt},
    {"wait_active", Action::WaitActive},
    {"wait_gone", Action::WaitGone},
    {"expect_text", Action::ExpectText},
    {"screenshot", Action::Screenshot},
};

const char* NameOf(Action a) {
  for (const ActionName& n : kActions)
    if (n.action == a) return n.name;
  return "?";
}

// Reads one step; throws std::string naming the field on a bad one.
ScriptStep ReadStep(const Json& j, int number) {
  ScriptStep s;
  s.number = number;
  // Errors are thrown as std::string because ParseScript catches just that type; a bare literal
  // would be thrown as const char* and get past the handler.
  if (!j.is_object()) throw std::string("is not an object");
  if (!j.contains("do") || !j["do"].is_string()) throw std::string("\"do\": missing or not text");
  const std::string action = j["do"].get<std::string>();
  bool known = false;
  for (const ActionName& n : kActions)
    if (action == n.name) {
      s.action = n.action;
      known = true;
    }
  if (!known) throw "\"do\": unknown action \"" + action + "\"";

  // The field must be present: j is const, and operator[] on a const Json has no defined result
  // for a missing key. Callers either test contains() first or are already iterating over that
  // field.
  auto number_of = [&](const char* field, double low) {
    const Json& v = j[field];
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < low)
      throw std::string("\"") + field + "\": must be a number of at least " +
          std::to_string(static_cast<long long>(low));
    return v.get<double>();
  };
  auto text_of = [&](const char* field) {
    if (!j.contains(field) || !j[field].is_string() || j[field].get<std::string>().empty())
      throw std::string("\"") + field + "\": missing or not a non-empty text";
    return j[field].get<std::string>();
  };

  // Counts the timing fields seen, so that "time" together with "after" gives 2 and is rejected
  // below; Due would otherwise honour one and ignore the other.
  int timings = 0;
  for (const auto& [field, value] : j.items()) {
    if (field == "do" || field == "comment") continue;
    if (field == "frame") {
      if (!value.is_number_integer() || value.get<long long>() < 0)
        throw std::string("\"frame\": must be a whole number of at least 0");
      s.frame = value.get<long long>();
      ++timings;
    } else if (field == "time") {
      s.time = number_of("time", 0);
      ++timings;
    } else if (field == "after") {
      s.after = number_of("after", 0);
      ++timings;
    } else if (field == "object" || field == "key" || field == "seconds" || field == "axis" ||
               field == "value" || field == "file" || field == "timeout") {
      // Read per action below.
    } else {
      throw "unknown field \"" + field + "\"";
    }
  }
  if (timings > 1) throw std::string("give at most one of \"frame\", \"time\" and \"after\"");

  switch (s.action) {
    case Action::Click:
    case Action::Tap:
    case Action::WaitActive:
    case Action::WaitGone:
      s.object = text_of("object");
      // Just the two waits read a timeout; without one, ScriptStep's default of 60 seconds stands.
      if (s.action != Action::Click && s.action != Action::Tap && j.contains("timeout"))
        s.timeout = number_of("timeout", 0);
      break;
    case Action::Press:
    case Action::Hold: {
      const std::string name = text_of("key");
      s.key = KeyFromName(name);
      if (s.key == Key::None) throw "\"key\": unknown key \"" + name + "\"";
      if (s.action == Action::Hold) {
        if (!j.contains("seconds")) throw std::string("\"seconds\": missing");
        s.seconds = number_of("seconds", 0);
      }
      break;
    }
    case Action::Axis:
      s.axis = text_of("axis");
      if (s.axis != "Horizontal" && s.axis != "Vertical")
        throw "\"axis\": \"" + s.axis + "\" is not Horizontal or Vertical";
      if (!j.contains("value")) throw std::string("\"value\": missing");
      // The helper checks the lower bound of -1, the next line the upper one.
      s.axisValue = static_cast<float>(number_of("value", -1));
      if (s.axisValue > 1) throw std::string("\"value\": must be -1..1");
      break;
    case Action::Tilt: {
      // A missing value becomes a null Json, which fails the array test below and so gets the same
      // message as a malformed one.
      const Json& v = j.contains("value") ? j["value"] : Json();
      if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() ||
          !v[2].is_number())
        throw std::string("\"value\": must be [x, y, z] in g");
      s.tilt = Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
      break;
    }
    case Action::ExpectText:
      s.object = text_of("object");
      // Not read through text_of, because an empty string is a valid expectation here: the label
      // must then be empty.
      if (!j.contains("value") || !j["value"].is_string())
        throw std::string("\"value\": missing or not text");
      s.text = j["value"].get<std::string>();
      break;
    case Action::Screenshot:
      s.file = text_of("file");
      break;
  }
  return s;
}

}  // namespace

std::string ScriptStep::Describe() const {
  std::string d = "step " + std::to_string(number) + " (" + NameOf(action);
  if (!object.empty()) d += " \"" + object + "\"";
  // Key and axis names are not included, so a press as step 4 reads "step 4 (press)".
  if (!file.empty()) d += " \"" + file + "\"";
  return d + ")";
}

bool ParseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error) {
  steps.clear();
  Json j;
  try {
    j = Json::parse(text);
  } catch (const Json::parse_error& e) {
    error = std::string("not valid JSON: ") + e.what();
    return false;
  }
  if (!j.is_array()) {
    error = "a script is a JSON list of steps";
    return false;
  }
  for (std::size_t i = 0; i < j.size(); ++i) {
    // A note between steps: {"comment": "..."}. Steps keep their place in the list as number.
    if (j[i].is_object() && j[i].size() == 1 && j[i].contains("comment")) continue;
    try {
      // The number is the place in the list with notes counted: a step that follows one leading
      // note is step 2.
      steps.push_back(ReadStep(j[i], static_cast<int>(i) + 1));
    } catch (const std::string& why) {
      error = "step " + std::to_string(i + 1) + ": " + why;
      // Drops the good steps read before the bad one, so a caller never gets part of a script.
      steps.clear();
      return false;
    }
  }
  return true;
}

bool LoadScriptFile(const std::string& path, std::vector<ScriptStep>& steps, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "script " + path + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  // An empty file yields empty text, which ParseScript rejects as invalid JSON.
  text << in.rdbuf();
  if (!ParseScript(text.str(), steps, error)) {
    error = "script " + path + ": " + error;
    return false;
  }
  return true;
}

ScriptPlayer::ScriptPlayer(World& world, std::vector<ScriptStep> steps, bool clearInputEdges,
                           Hooks hooks)
    : world_(world),
      steps_(std::move(steps)),
      clearInputEdges_(clearInputEdges),
      hooks_(std::move(hooks)) {}

void ScriptPlayer::PollInput() {
  Input& input = world_.input();
  // Has to come before Deliver, or the edges of the input injected for this frame would be cleared
  // along with the old ones.
  if (clearInputEdges_) input.BeginFrame();
  // Frames kept in the previous frame have been drawn by now.
  for (const std::string& file : saves_) {
    std::string error;
    if (hooks_.saveScreenshot && hooks_.saveScreenshot(file, error))
      LogInfo("script: screenshot " + file);
    else if (failure_.empty())
      failure_ = "screenshot " + file + ": " + error;
  }
  saves_.clear();
  // Held state is applied again every frame, over whatever the device reported.
  for (const auto& [axis, value] : axes_) input.SetVirtualAxis(axis, value);
  if (tiltHeld_) input.SetAcceleration(tilt_, true);
  Deliver();
}

void ScriptPlayer::Deliver() {
  if (!delivery_.active) return;
  Input& input = world_.input();
  Delivery& d = delivery_;
  // Counts the frames since the step ran: phase 0 is the first PollInput after it. For a click,
  // phase 0 presses and phase 1 releases and ends the delivery.
  const int phase = d.phase++;
  switch (d.action) {
    case Action::Click:
      input.SetPointer(d.position, phase == 0);
      break;
    case Action::Tap: {
      // A finger down, then up; the first finger also drives the primary pointer, as on a phone.
      Touch t;
      t.id = 0;
      t.position = d.position;
      t.phase = phase == 0 ? TouchPhase::Began : TouchPhase::Ended;
      input.SetTouches({t});
      input.SetPointer(d.position, phase == 0);
      if (phase > 1) input.SetTouches({});
      break;
    }
    case Action::Press:
      input.SetKey(d.key, phase == 0);
      break;
    case Action::Hold: {
      // A hold lasts by time, not by phases, hence the early return below. With 2 seconds run at
      // time 5, releaseAt is 7: the key is set down each frame until the clock reads 7 or more,
      // then set up once.
      const bool release = world_.time().unscaledTime() >= d.releaseAt;
      input.SetKey(d.key, !release);
      if (release) d.active = false;
      return;
    }
    default:
      break;
  }
  // Down in the first frame, up in the second; a tap clears its finger in a third.
  const int last = d.action == Action::Tap ? 2 : 1;
  if (phase >= last) d.active = false;
}

bool ScriptPlayer::Due(const ScriptStep& s) const {
  const Time& time = world_.time();
  if (s.frame >= 0) return static_cast<long long>(time.frameCount()) >= s.frame;
  // The small tolerance keeps rounding in the summed frame times from pushing a step one frame
  // late.
  if (s.time >= 0) return time.unscaledTime() >= s.time - 1e-6;
  if (s.after >= 0) return time.unscaledTime() - lastDoneTime_ >= s.after - 1e-6;
  return true;
}

void ScriptPlayer::Fail(const ScriptStep& s, const std::string& why) {
  // Keeps the first failure, which is the cause; later ones do not overwrite it.
  if (failure_.empty()) failure_ = s.Describe() + ": " + why;
}

void ScriptPlayer::RunEnded() {
  if (failure_.empty() && next_ < steps_.size())
    Fail(steps_[next_], "the run ended before this step was done");
}

bool ScriptPlayer::Run(const ScriptStep& s) {
  const double now = world_.time().unscaledTime();
  // Records the failure itself, so callers just return false on null.
  auto activeObject = [&](const std::string& name) -> SceneObject* {
    SceneObject* o = world_.Find(name);
    if (o == nullptr) Fail(s, "no active object is named \"" + name + "\"");
    return o;
  };
  switch (s.action) {
    case Action::Click:
    case Action::Tap: {
      SceneObject* o = activeObject(s.object);
      if (o == nullptr) return false;
      RectPlacement* placement = o->Get<RectPlacement>();
      if (placement == nullptr) {
        Fail(s, "\"" + s.object + "\" is not a UI element (it has no RectPlacement)");
        return false;
      }
      // Starting from a fresh Delivery puts phase back to 0; a count left over from the previous
      // input would skip the press.
      delivery_ = Delivery{};
      delivery_.active = true;
      delivery_.action = s.action;
      // The point is fixed now, so press and release land on the same spot even if the object
      // moves or disappears in between.
      delivery_.position = placement->ComputePixelRect().Center();
      return true;
    }
    case Action::Press:
    case Action::Hold:
      delivery_ = Delivery{};
      delivery_.active = true;
      delivery_.action = s.action;
      delivery_.key = s.key;
      delivery_.releaseAt = now + s.seconds;
      return true;
    case Action::Axis: {
      // Each axis has at most one entry. Setting 0 removes it, so PollInput stops applying it, and
      // the call below writes the 0 once to let go.
      std::erase_if(axes_, [&](const auto& a) { return a.first == s.axis; });
      if (s.axisValue != 0) axes_.emplace_back(s.axis, s.axisValue);
      world_.input().SetVirtualAxis(s.axis, s.axisValue);
      return true;
    }
    case Action::Tilt:
      // Takes effect from the next PollInput and stays for the rest of the run; a later tilt step
      // replaces the value.
      tiltHeld_ = true;
      tilt_ = s.tilt;
      return true;
    case Action::WaitActive:
      if (world_.Find(s.object) != nullptr) return true;
      // The timeout counts from the first check that fails, not from the start of the run;
      // LateFrame resets the mark to -1 when the step is done.
      if (waitStarted_ < 0) waitStarted_ = now;
      if (now - waitStarted_ > s.timeout)
        Fail(s, "no active object was named \"" + s.object + "\" within " +
                    std::to_string(static_cast<long long>(s.timeout)) + " s");
      return false;
    case Action::WaitGone:
      if (world_.Find(s.object) == nullptr) return true;
      if (waitStarted_ < 0) waitStarted_ = now;
      if (now - waitStarted_ > s.timeout)
        Fail(s, "an active object was still named \"" + s.object + "\" after " +
                    std::to_string(static_cast<long long>(s.timeout)) + " s");
      return false;
    case Action::ExpectText: {
      SceneObject* o = activeObject(s.object);
      if (o == nullptr) return false;
      const Text* label = o->Get<Text>();
      if (label == nullptr) {
        Fail(s, "\"" + s.object + "\" has no text label");
        return false;
      }
      if (label->text != s.text) {
        Fail(s, "reads \"" + label->text + "\", expected \"" + s.text + "\"");
        return false;
      }
      return true;
    }
    case Action::Screenshot:
      // Counts as done and adds nothing to saves_, so the script goes on without a window.
      if (!hooks_.requestScreenshot) {
        LogInfo("script: " + s.Describe() + " skipped: no window to take it from");
        return true;
      }
      hooks_.requestScreenshot();
      // PollInput of the next frame writes the file, so finished() stays false for one more frame
      // even after the last step.
      saves_.push_back(s.file);
      return true;
  }
  return true;
}

void ScriptPlayer::LateFrame() {
  // A step waits until the input of the one before has been delivered in full.
  while (failure_.empty() && !delivery_.active && next_ < steps_.size()) {
    const ScriptStep& s = steps_[next_];
    // Several steps can complete in one frame, such as a satisfied wait followed by two
    // expect_text steps. A step that is waiting stays at next_ and is tried again next frame.
    if (!Due(s) || !Run(s)) return;
    ++next_;
    waitStarted_ = -1;
    lastDoneTime_ = world_.time().unscaledTime();
  }
}

}  // namespace tinwing
