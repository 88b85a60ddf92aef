/*
 * Runs a menu by showing and hiding objects in answer to button names. OnCreate looks up the seven
 * tagged objects and sets the starting view; from then on FncBtnPress and the Escape check change
 * it through Show, which copes with a missing object. The music and sound switches also write
 * their state to the store.
 */
#include "game/ui/button_press.h"

#include "game/core/constants.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

// The names "Yes" and "No" test for, to tell the quit question from the settings panel.
constexpr const char* kQuitPanelName = "Panel_Quit";
constexpr const char* kSettingsPanelName = "Panel_Settings";

}  // namespace

void ButtonPress::Describe(TypeBuilder<ButtonPress>& b) {
  b.Field<&ButtonPress::EscapeScene>("EscapeScene")
      .Entry("FncBtnPress", EntryArgKind::String,
             [](ButtonPress& p, const EntryArgs& a) { p.FncBtnPress(a.argument); });
}

void ButtonPress::OnCreate() {
  World& w = world();
  // All seven lookups come before the first Show: hiding a panel would put the objects inside it
  // out of reach, since the tag search finds only active ones.
  Panel_MainMenu = w.FindWithTag(Tags::MainMenu);
  Panel_Quit = w.FindWithTag(Tags::Quit);
  Panel_Settings = w.FindWithTag(Tags::Settings);
  Btn_MusicOn = w.FindWithTag(Tags::MusicOn);
  Btn_MusicOff = w.FindWithTag(Tags::MusicOff);
  Btn_SoundOn = w.FindWithTag(Tags::SoundOn);
  Btn_SoundOff = w.FindWithTag(Tags::SoundOff);

  Show(Panel_MainMenu, true, Tags::MainMenu);
  Show(Panel_Settings, false, Tags::Settings);
  Show(Panel_Quit, false, Tags::Quit);
  Show(Btn_MusicOn, true, Tags::MusicOn);
  Show(Btn_MusicOff, false, Tags::MusicOff);
  Show(Btn_SoundOn, true, Tags::SoundOn);
  Show(Btn_SoundOff, false, Tags::SoundOff);
}

void ButtonPress::Show(const Ref<SceneObject>& panel, bool shown, const char* tag) {
  if (SceneObject* o = panel.get()) {
    o->SetActive(shown);
    return;
  }
  // The tag is part of the key, so a second missing object gets a warning of its own.
  LogWarningOnce(std::string("ButtonPress.tag.") + tag,
                 std::string("ButtonPress: no active object tagged \"") + tag +
                     "\" was found when the panel was created; it is left out");
}

void ButtonPress::OnFrame() {
  if (world().scenes().activeName() != EscapeScene) return;
  // True in every frame while the key is held; the two calls set a fixed state, so repeating them
  // changes nothing more.
  if (!world().input().GetKey(Key::Escape)) return;
  Show(Panel_MainMenu, false, Tags::MainMenu);
  Show(Panel_Quit, true, Tags::Quit);
}

void ButtonPress::Back() {
  // Tested by object name, whereas Show uses the reference found by tag, so the settings object
  // needs both the right name and the right tag.
  if (world().Find(kSettingsPanelName) == nullptr) return;
  Show(Panel_MainMenu, true, Tags::MainMenu);
  Show(Panel_Settings, false, Tags::Settings);
}

// Leaves the AudioSource alone, unlike SetMusic; passing the value and its opposite to the two
// calls keeps one switch in view.
void ButtonPress::SetSound(bool on) {
  world().store().SetInt(Names::sound, on ? 1 : 0);
  Show(Btn_SoundOn, on, Tags::SoundOn);
  Show(Btn_SoundOff, !on, Tags::SoundOff);
}

void ButtonPress::SetMusic(bool on) {
  world().store().SetInt(Names::music, on ? 1 : 0);
  Show(Btn_MusicOn, on, Tags::MusicOn);
  Show(Btn_MusicOff, !on, Tags::MusicOff);
  // Comes last, so the stored value and the switches change even when this object has no source.
  if (AudioSource* music = object().Get<AudioSource>())
    music->SetEnabled(on);
  else
    LogWarningOnce("ButtonPress.music." + object().name(),
                   "ButtonPress on \"" + object().name() + "\" has no AudioSource to switch");
}

// The button names. "MusicOn" and "SoundOn" are the switches shown while the sound is on, so
// pressing them switches it off, and the other way round.
void ButtonPress::FncBtnPress(std::string_view btnName) {
  World& w = world();
  if (btnName == "StartGame") {
    w.scenes().Load(Scenes::Scene1);
  } else if (btnName == "Settings") {
    Show(Panel_MainMenu, false, Tags::MainMenu);
    Show(Panel_Settings, true, Tags::Settings);
  } else if (btnName == "SoundOn") {
    SetSound(false);
  } else if (btnName == "SoundOff") {
    SetSound(true);
  } else if (btnName == "MusicOn") {
    SetMusic(false);
  } else if (btnName == "MusicOff") {
    SetMusic(true);
  } else if (btnName == "MoreGames") {
    w.app().OpenUrl(kMoreGamesUrl);
  } else if (btnName == "Yes") {
    // Two panels share Yes and No: the quit question is tested first, and Back does nothing unless
    // it finds the settings panel.
    if (w.Find(kQuitPanelName) != nullptr)
      w.app().Quit();
    else
      Back();
  } else if (btnName == "No") {
    if (w.Find(kQuitPanelName) != nullptr) {
      Show(Panel_MainMenu, true, Tags::MainMenu);
      Show(Panel_Quit, false, Tags::Quit);
    } else {
      Back();
    }
  } else if (btnName == "RateUs") {
    w.app().OpenUrl(kRateUsUrl);
  } else if (btnName == "Tarrowmere") {
    w.app().OpenUrl(kTarrowmereUrl);
  } else if (btnName == "Quillfen") {
    w.app().OpenUrl(kQuillfenUrl);
  } else if (btnName == "Daskerby") {
    w.app().OpenUrl(kDaskerbyUrl);
  }
}

}  // namespace tinwing::game
