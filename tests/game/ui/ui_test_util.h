// Shared pieces of the menu tests: a mixer wired into an AudioManager, a menu scene holding every
// UI group the settings and the shop use, pointer clicks through the real UI, and a way to see
// whether a button acted.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/game_test_util.h"
#include "game/ui/audio_manager.h"
#include "platform/audio.h"
#include "platform/ui_canvas.h"

namespace tinwing::game::test {

// A mixer with the two exposed levels and both snapshots, handed to the scene's AudioManager.
inline std::shared_ptr<AudioMixer> WireMixer(AudioManager& am) {
  auto mixer = std::make_shared<AudioMixer>();
  std::string error;
  EXPECT_TRUE(mixer->AddGroup("master", "", 0, error)) << error;
  EXPECT_TRUE(mixer->AddGroup("music", "master", 0, error)) << error;
  EXPECT_TRUE(mixer->AddGroup("sfx", "master", 0, error)) << error;
  EXPECT_TRUE(mixer->AddParameter("MusicVol", "music", 0, error)) << error;
  EXPECT_TRUE(mixer->AddParameter("SfxVol", "sfx", 0, error)) << error;
  EXPECT_TRUE(mixer->AddSnapshot("Unpaused", {}, error)) << error;
  EXPECT_TRUE(mixer->AddSnapshot("Paused", {{"sfx", -80}}, error)) << error;
  EXPECT_TRUE(mixer->SetStartSnapshot("Unpaused", error)) << error;
  am.AM_Main = mixer;
  am.AMS_Paused = {mixer, "Paused"};
  am.AMS_Unpaused = {mixer, "Unpaused"};
  return mixer;
}

inline float MixerLevel(const AudioMixer& mixer, const char* parameter) {
  float db = -1000;
  EXPECT_TRUE(mixer.GetFloat(parameter, db)) << parameter;
  return db;
}

// A button object `name` at a row of the canvas with a ButtonHandler whose fields are `handler`
// (JSON members, comma-led or empty). Buttons are 200 x 60 reference pixels in a column.
inline std::string MenuButton(const std::string& name, int row, const std::string& handler = "",
                              const std::string& id = "") {
  const std::string idField = id.empty() ? "" : R"("id": ")" + id + R"(", )";
  return R"({)" + idField + R"("name": ")" + name +
         R"(", "components": [
      {"type": "RectPlacement", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
        "size": [200, 60], "offset": [20, )" +
         std::to_string(20 + row * 70) + R"(]}},
      {"type": "Image"}, {"type": "Button"},
      {"type": "VarnoScripts.ButtonHandler", "fields": {"EnumCallFnc": "FncBtnPress")" +
         handler + R"(}}]})";
}

// A menu scene: every UI group of the settings screen and the shop, level sliders -80..0 wired to
// FncSdrInput, a shop stand (GcSelectLevel) unless `withShop` is false, an AudioManager, and the
// buttons `buttons` (MenuButton objects, comma-separated) on the canvas.
inline std::string MenuScene(const std::string& buttons, bool withShop = true) {
  auto slider = [](const char* id, const char* name) {
    return std::string(R"({"id": ")") + id + R"(", "name": ")" + name +
           R"(", "components": [{"type": "RectPlacement"},
        {"type": "Slider", "fields": {"minValue": -80, "maxValue": 0, "value": 0,
         "onValueChanged": [{"target": {"ref": "ui"}, "entry": "UiManager.FncSdrInput"}]}}]})";
  };
  auto plain = [](const char* id, const char* name, bool active = true) {
    return std::string(R"({"id": ")") + id + R"(", "name": ")" + name + R"(", "active": )" +
           (active ? "true" : "false") + R"(, "components": [{"type": "RectPlacement"}]})";
  };
  auto label = [](const char* id, const char* name) {
    return std::string(R"({"id": ")") + id + R"(", "name": ")" + name +
           R"(", "components": [{"type": "RectPlacement"}, {"type": "Text", "fields": {"text": "-"}}]})";
  };
  auto bar = [](const char* id, const char* name) {
    return std::string(R"({"id": ")") + id + R"(", "name": ")" + name +
           R"(", "components": [{"type": "RectPlacement"}, {"type": "Image", "fields": {"fillAmount": 0.5}}]})";
  };
  auto choice = [](const char* id, const char* name) {
    return std::string(R"({"id": ")") + id + R"(", "name": ")" + name +
           R"(", "components": [{"type": "RectPlacement"}, {"type": "Image"},
        {"type": "Button", "fields": {"normalColor": [1, 1, 1, 1], "pressedColor": [0.2, 0.6, 1, 1]}}]})";
  };
  const std::string shop = withShop ? R"(, {"id": "stand", "name": "Stand"},
             {"name": "Shop", "components": [{"type": "GcSelectLevel", "fields": {"PlayerAirplanesHolder": {"ref": "stand"}}}]})"
                                    : "";
  return R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         slider("music", "Sdr_Music") + "," + slider("sfx", "Sdr_Sfx") + "," +
         choice("cnBtn", "ChoiceButtons") + "," + choice("cnTilt", "ChoiceTilt") + "," +
         choice("musicOn", "MusicOnSwitch") + "," + choice("musicOff", "MusicOffSwitch") + "," +
         choice("sfxOn", "SfxOnSwitch") + "," + choice("sfxOff", "SfxOffSwitch") + "," +
         choice("invertOn", "InvertOnSwitch") + "," + choice("invertOff", "InvertOffSwitch") + "," +
         choice("buyButton", "BuyButton") + "," + plain("notEnough", "NotEnoughMoney", false) +
         "," + plain("quit", "QuitPanel", false) + "," + label("bank", "Bank") + "," +
         label("price", "Price") + "," + bar("lockA", "LockA") + "," + bar("lockB", "LockB") + "," +
         bar("speed", "BarSpeed") + "," + bar("handling", "BarHandling") + "," +
         bar("battery", "BarBattery") + "," + plain("marker", "Acted", false) +
         (buttons.empty() ? "" : "," + buttons) + R"(]},
    {"id": "ui", "name": "UiManager", "components": [{"type": "UiManager", "fields": {"ClsUi": {
      "Panels": {"BuyPlayer": {"ref": "notEnough"}, "Quit": {"ref": "quit"}},
      "Buttons": {"MusicOn": {"ref": "musicOn"}, "MusicOff": {"ref": "musicOff"},
                  "SoundOn": {"ref": "sfxOn"}, "SoundOff": {"ref": "sfxOff"},
                  "ControlTypeButton": {"ref": "cnBtn"}, "ControlTypeAccelerometer": {"ref": "cnTilt"},
                  "BuyPlayer": {"ref": "buyButton"},
                  "InvertVerticalOn": {"ref": "invertOn"}, "InvertVerticalOff": {"ref": "invertOff"}},
      "Images": {"PlayerLock": [{"ref": "lockA"}, {"ref": "lockB"}], "BarSpeed": {"ref": "speed"},
                 "BarHandling": {"ref": "handling"}, "BarBattery": {"ref": "battery"}},
      "Sliders": {"Music": {"ref": "music"}, "Sfx": {"ref": "sfx"}},
      "Texts": {"MoneyInBank": [{"ref": "bank"}], "PlayerPrice": {"ref": "price"}}}}}]},
    {"name": "AudioManager", "components": [{"type": "AudioManager"}]})" +
         shop + "]}";
}

// A pointer click (down, then up on the next frame) on the centre of the UI object `name`.
inline void Click(Harness& h, const std::string& name) {
  SceneObject* o = h.Find(name);
  ASSERT_NE(o, nullptr) << name;
  RectPlacement* rect = o->Get<RectPlacement>();
  ASSERT_NE(rect, nullptr) << name;
  const UiRect r = rect->ComputePixelRect();
  const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  h.input().SetPointer(centre, true);
  h.Step();
  h.input().SetPointer(centre, false);
  h.Step();
}

// Whether the marker object "Acted" (shown by a button's own lists) was shown since the last
// call; hides it again.
inline bool Acted(Harness& h) {
  SceneObject* marker = h.FindAny("Acted");
  if (marker == nullptr || !marker->activeSelf()) return false;
  marker->SetActive(false);
  return true;
}

}  // namespace tinwing::game::test
