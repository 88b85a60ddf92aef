// A simple main-menu panel driven by tags and object names, without the UI manager: the main
// menu, settings and quit panels, the music and sound switches, the store and cross-promotion
// links, and a start button that loads the city at once (no fade). Content buttons call its entry
// point "FncBtnPress" with a button name (see the .cpp for the names).
//
// The seven objects it drives are found by their tags when it is created (only active objects are
// found): "MainMenu", "Quit", "Settings", "MusicOn", "MusicOff", "SoundOn", "SoundOff". A missing
// one is reported once and the actions that use it skip it.
//
// It stores "Music" and "Sound" (1 on, 0 off); nothing reads them back. In the scene named
// EscapeScene (the main menu unless content says otherwise), holding Escape shows the quit panel.
#pragma once

#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/object.h"

namespace tinwing::game {

class ButtonPress : public Component {
 public:
  static constexpr const char* kTypeName = "ButtonPress";

  // The scene in which a held Escape asks to quit.
  std::string EscapeScene = "S1_MainMenu";

  // Links the panel's buttons open.
  static constexpr const char* kMoreGamesUrl = "https://tinwing.example.org/more-games";
  static constexpr const char* kRateUsUrl = "https://tinwing.example.org/rate";
  static constexpr const char* kTarrowmereUrl = "https://tinwing.example.org/games/tarrowmere";
  static constexpr const char* kQuillfenUrl = "https://tinwing.example.org/games/quillfen";
  static constexpr const char* kDaskerbyUrl = "https://tinwing.example.org/games/daskerby";

  void FncBtnPress(std::string_view btnName);

  void OnCreate() override;
  void OnFrame() override;

  static void Describe(TypeBuilder<ButtonPress>& b);

 private:
  void Show(const Ref<SceneObject>& panel, bool shown, const char* tag);
  void Back();
  void SetMusic(bool on);
  void SetSound(bool on);

  Ref<SceneObject> Panel_MainMenu;
  Ref<SceneObject> Panel_Quit;
  Ref<SceneObject> Panel_Settings;
  Ref<SceneObject> Btn_MusicOn;
  Ref<SceneObject> Btn_MusicOff;
  Ref<SceneObject> Btn_SoundOn;
  Ref<SceneObject> Btn_SoundOff;
};

}  // namespace tinwing::game
