// The UI reference groups of a scene: every panel, button, image, slider and label the UI manager
// and its screens work with, set in the scene content. Plain records with no behaviour; a member
// that no operation reads is still here because content refers to it.
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/ui_widgets.h"

namespace tinwing::game {

struct ClassPanels {
  static constexpr const char* kTypeName = "ClassPanels";
  Ref<SceneObject> Parent, MainMenu, SelectPlayer, SelectLevel, GamePlay;
  Ref<SceneObject> LevelComplete;  // shown by the level-end routine
  Ref<SceneObject> LevelPass, LevelFail;
  Ref<SceneObject> Pause;  // toggled by Escape in a gameplay scene
  Ref<SceneObject> Settings;
  Ref<SceneObject> Quit;       // toggled by Escape in a menu scene
  Ref<SceneObject> BuyPlayer;  // the not-enough-money panel

  static void Describe(TypeBuilder<ClassPanels>& b) {
    b.Field<&ClassPanels::Parent>("Parent")
        .Field<&ClassPanels::MainMenu>("MainMenu")
        .Field<&ClassPanels::SelectPlayer>("SelectPlayer")
        .Field<&ClassPanels::SelectLevel>("SelectLevel")
        .Field<&ClassPanels::GamePlay>("GamePlay")
        .Field<&ClassPanels::LevelComplete>("LevelComplete")
        .Field<&ClassPanels::LevelPass>("LevelPass")
        .Field<&ClassPanels::LevelFail>("LevelFail")
        .Field<&ClassPanels::Pause>("Pause")
        .Field<&ClassPanels::Settings>("Settings")
        .Field<&ClassPanels::Quit>("Quit")
        .Field<&ClassPanels::BuyPlayer>("BuyPlayer");
  }
};

struct ClassButtons {
  static constexpr const char* kTypeName = "ClassButtons";
  Ref<Button> MusicOn, MusicOff, SoundOn, SoundOff;
  Ref<Button> ControlTypeButton, ControlTypeAccelerometer;
  Ref<Button> BuyPlayer;
  // The up/down switch: the on switch shows while Up raises the nose, the off switch otherwise.
  Ref<Button> InvertVerticalOn, InvertVerticalOff;

  static void Describe(TypeBuilder<ClassButtons>& b) {
    b.Field<&ClassButtons::MusicOn>("MusicOn")
        .Field<&ClassButtons::MusicOff>("MusicOff")
        .Field<&ClassButtons::SoundOn>("SoundOn")
        .Field<&ClassButtons::SoundOff>("SoundOff")
        .Field<&ClassButtons::ControlTypeButton>("ControlTypeButton")
        .Field<&ClassButtons::ControlTypeAccelerometer>("ControlTypeAccelerometer")
        .Field<&ClassButtons::BuyPlayer>("BuyPlayer")
        .Field<&ClassButtons::InvertVerticalOn>("InvertVerticalOn")
        .Field<&ClassButtons::InvertVerticalOff>("InvertVerticalOff");
  }
};

struct ClassImages {
  static constexpr const char* kTypeName = "ClassImages";
  std::vector<Ref<Image>> PlayerLock;            // the shop's lock marks
  Ref<Image> BarSpeed, BarHandling, BarBattery;  // the shop's stat bars (fill amount)

  static void Describe(TypeBuilder<ClassImages>& b) {
    b.Field<&ClassImages::PlayerLock>("PlayerLock")
        .Field<&ClassImages::BarSpeed>("BarSpeed")
        .Field<&ClassImages::BarHandling>("BarHandling")
        .Field<&ClassImages::BarBattery>("BarBattery");
  }
};

struct ClassSliders {
  static constexpr const char* kTypeName = "ClassSliders";
  Ref<Slider> Music, Sfx;  // levels in decibels

  static void Describe(TypeBuilder<ClassSliders>& b) {
    b.Field<&ClassSliders::Music>("Music").Field<&ClassSliders::Sfx>("Sfx");
  }
};

struct ClassTexts {
  static constexpr const char* kTypeName = "ClassTexts";
  std::vector<Ref<Text>> MoneyInBank;          // the bank balance
  std::vector<Ref<Text>> MoneyCollected;       // coins of this run
  std::vector<Ref<Text>> DistanceCovered;      // distance of this run
  std::vector<Ref<Text>> BatteryChargeAmount;  // charge, integer part
  Ref<Text> PlayerPrice;                       // the shop's price of the shown airplane
  std::vector<Ref<Text>> MoneyInBank1, MoneyCollected1, DistanceCovered1, BatteryChargeAmount1;
  Ref<Text> PlayerPrice1;
  std::vector<Ref<Text>> BestDistance;  // the longest run ever, shown when a run ends
  Ref<Text> NewBest;       // its object shows only when the run just ended beat the best
  Ref<Text> SteeringHint;  // the steering hint, told which way Up goes
  Ref<Text> DailyFigures;  // the day's bests when a daily flight ends; its object shows only then

  static void Describe(TypeBuilder<ClassTexts>& b) {
    b.Field<&ClassTexts::MoneyInBank>("MoneyInBank")
        .Field<&ClassTexts::MoneyCollected>("MoneyCollected")
        .Field<&ClassTexts::DistanceCovered>("DistanceCovered")
        .Field<&ClassTexts::BatteryChargeAmount>("BatteryChargeAmount")
        .Field<&ClassTexts::PlayerPrice>("PlayerPrice")
        .Field<&ClassTexts::MoneyInBank1>("MoneyInBank1")
        .Field<&ClassTexts::MoneyCollected1>("MoneyCollected1")
        .Field<&ClassTexts::DistanceCovered1>("DistanceCovered1")
        .Field<&ClassTexts::BatteryChargeAmount1>("BatteryChargeAmount1")
        .Field<&ClassTexts::PlayerPrice1>("PlayerPrice1")
        .Field<&ClassTexts::BestDistance>("BestDistance")
        .Field<&ClassTexts::NewBest>("NewBest")
        .Field<&ClassTexts::SteeringHint>("SteeringHint")
        .Field<&ClassTexts::DailyFigures>("DailyFigures");
  }
};

struct ClassControlTypes {
  static constexpr const char* kTypeName = "ClassControlTypes";
  Ref<SceneObject> Buttons;        // holder of the on-screen steering controls
  Ref<SceneObject> Accelerometer;  // what is shown for tilt steering

  static void Describe(TypeBuilder<ClassControlTypes>& b) {
    b.Field<&ClassControlTypes::Buttons>("Buttons").Field<&ClassControlTypes::Accelerometer>(
        "Accelerometer");
  }
};

struct ClassUi {
  static constexpr const char* kTypeName = "ClassUi";
  ClassPanels Panels;
  ClassButtons Buttons;
  ClassImages Images;
  ClassSliders Sliders;
  ClassTexts Texts;
  ClassControlTypes ControlTypes;

  static void Describe(TypeBuilder<ClassUi>& b) {
    b.Field<&ClassUi::Panels>("Panels")
        .Field<&ClassUi::Buttons>("Buttons")
        .Field<&ClassUi::Images>("Images")
        .Field<&ClassUi::Sliders>("Sliders")
        .Field<&ClassUi::Texts>("Texts")
        .Field<&ClassUi::ControlTypes>("ControlTypes");
  }
};

}  // namespace tinwing::game
