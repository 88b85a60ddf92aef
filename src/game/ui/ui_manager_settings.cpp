// The settings screen of UiManager: the two level sliders (decibels, handed to the mixer as they
// are), the music and effects switches, the control-type choice, the up/down switch, apply,
// cancel and the first-run defaults. Levels change the sound at once; only apply stores them.
#include <cmath>
#include <string>

#include "game/core/constants.h"
#include "game/core/prefs.h"
#include "game/ui/audio_manager.h"
#include "game/ui/ui_manager.h"
#include "platform/log.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

constexpr float kSilence = -80;  // decibels: a channel switched off

void SetSlider(const Ref<Slider>& slider, float value) {
  if (slider) slider->SetValue(value);
}

void SetActive(const Ref<Button>& button, bool active) {
  if (button) button->object().SetActive(active);
}

// Shows the on switch or the off switch of a channel.
void ShowSwitch(const Ref<Button>& on, const Ref<Button>& off, bool playing) {
  SetActive(on, playing);
  SetActive(off, !playing);
}

// Gives the choice button's image one of its state sprites and a colour.
void Mark(const Ref<Button>& button, const std::shared_ptr<Texture>& sprite, Color color) {
  if (!button) return;
  if (Image* image = button->image()) {
    image->sprite = sprite;
    image->color = color;
  }
}

}  // namespace

void UiManager::ApplySliderLevels() {
  AudioManager& audio = AudioManager::Instance();
  // A slider's value is always finite and inside its range.
  if (ClsUi.Sliders.Music) audio.FncChangeMusicVolume(ClsUi.Sliders.Music->value());
  if (ClsUi.Sliders.Sfx) audio.FncChangeSfxVolume(ClsUi.Sliders.Sfx->value());
}

void UiManager::FncSdrInput(Slider* sdr) {
  if (sdr == nullptr) return;
  const std::string& name = sdr->object().name();
  if (name == "Sdr_Music")
    AudioManager::Instance().FncChangeMusicVolume(sdr->value());
  else if (name == "Sdr_Sfx")
    AudioManager::Instance().FncChangeSfxVolume(sdr->value());
}

void UiManager::MusicSwitchOff() {
  if (!ClsUi.Sliders.Music) return;
  tempMusicVol = ClsUi.Sliders.Music->value();
  // A slider whose minimum is above -80 stops at its minimum, and that is the level applied.
  ClsUi.Sliders.Music->SetValue(kSilence);
  AudioManager::Instance().FncChangeMusicVolume(ClsUi.Sliders.Music->value());
}

void UiManager::MusicSwitchOn() {
  if (!ClsUi.Sliders.Music) return;
  ClsUi.Sliders.Music->SetValue(tempMusicVol);
  AudioManager::Instance().FncChangeMusicVolume(ClsUi.Sliders.Music->value());
}

void UiManager::SfxSwitchOff() {
  if (!ClsUi.Sliders.Sfx) return;
  tempSfxVol = ClsUi.Sliders.Sfx->value();
  ClsUi.Sliders.Sfx->SetValue(kSilence);
  AudioManager::Instance().FncChangeSfxVolume(ClsUi.Sliders.Sfx->value());
}

void UiManager::SfxSwitchOn() {
  if (!ClsUi.Sliders.Sfx) return;
  ClsUi.Sliders.Sfx->SetValue(tempSfxVol);
  AudioManager::Instance().FncChangeSfxVolume(ClsUi.Sliders.Sfx->value());
}

void UiManager::PickControlType(int type) {
  currentControlType = type;
  MarkControlType(type);
}

void UiManager::PickInvertVertical(bool inverted) {
  currentInvertVertical = inverted;
  // The switches' own lists swap them too; showing them here keeps a screen without those lists
  // right.
  ShowSwitch(ClsUi.Buttons.InvertVerticalOn, ClsUi.Buttons.InvertVerticalOff, inverted);
}

void UiManager::MarkControlType(int type) {
  const Ref<Button>& buttons = ClsUi.Buttons.ControlTypeButton;
  const Ref<Button>& tilt = ClsUi.Buttons.ControlTypeAccelerometer;
  // Both colours come from the buttons choice, so the two look alike apart from the marking.
  const Color normal = buttons ? buttons->normalColor : Color::White();
  const Color pressed = buttons ? buttons->pressedColor : Color::White();
  if (type == Values::ControlTypeButtons) {
    if (buttons) Mark(buttons, buttons->pressedSprite, pressed);
    if (tilt) Mark(tilt, tilt->highlightedSprite, normal);
  } else {
    if (buttons) Mark(buttons, buttons->highlightedSprite, normal);
    if (tilt) Mark(tilt, tilt->pressedSprite, pressed);
  }
}

void UiManager::SaveCurrentSettingsInPrefs() {
  PreferenceStore& store = world().store();
  // A screen without a slider leaves that stored level as it was.
  if (ClsUi.Sliders.Music) store.SetFloat(Prefs::SdrMusicVal, ClsUi.Sliders.Music->value());
  if (ClsUi.Sliders.Sfx) store.SetFloat(Prefs::SdrSfxVal, ClsUi.Sliders.Sfx->value());
  store.SetInt(Prefs::ControlType, currentControlType);
  store.SetInt(Prefs::InvertVertical, currentInvertVertical ? 1 : 0);
  ApplySliderLevels();
}

void UiManager::ResetUiToLastSettings() {
  PreferenceStore& store = world().store();
  const float music = ReadStoredLevel(store, Prefs::SdrMusicVal);
  const float sfx = ReadStoredLevel(store, Prefs::SdrSfxVal);
  // Levels are decibels, so a channel plays at any level above silence, 0 dB (the nominal level)
  // included: the on switch shows then, the off switch otherwise. (Testing for a level above 0
  // would show a silenced channel as playing, and its switch could never bring it back.)
  ShowSwitch(ClsUi.Buttons.MusicOn, ClsUi.Buttons.MusicOff, music > kSilence);
  ShowSwitch(ClsUi.Buttons.SoundOn, ClsUi.Buttons.SoundOff, sfx > kSilence);
  SetSlider(ClsUi.Sliders.Music, music);
  SetSlider(ClsUi.Sliders.Sfx, sfx);
  currentControlType = ReadControlType(store);
  MarkControlType(currentControlType);
  PickInvertVertical(ReadInvertVertical(store));
  ApplySliderLevels();
}

void UiManager::ResetUiToDefaultSettings() {
  SetSlider(ClsUi.Sliders.Music, 0);
  SetSlider(ClsUi.Sliders.Sfx, 0);
  PickInvertVertical(false);
  const Ref<Button>& buttons = ClsUi.Buttons.ControlTypeButton;
  if (!buttons) return;
  if (Image* image = buttons->image()) image->color = buttons->pressedColor;
  if (ClsUi.Buttons.ControlTypeAccelerometer)
    if (Image* image = ClsUi.Buttons.ControlTypeAccelerometer->image())
      image->color = buttons->normalColor;
}

void UiManager::ApplySettings(bool isApply) {
  if (isApply)
    SaveCurrentSettingsInPrefs();
  else
    ResetUiToLastSettings();
}

void UiManager::FirstGameRun() {
  PreferenceStore& store = world().store();
  if (store.GetInt(Prefs::FirstGameRun) != 0) return;
  store.SetInt(Prefs::FirstGameRun, 1);
  ResetUiToDefaultSettings();
  SaveCurrentSettingsInPrefs();
  store.SetInt(Names::currentPlayerPlane, 1);
  store.SetInt(Prefs::ControlType, Values::ControlTypeButtons);
}

}  // namespace tinwing::game
