// The pointer-event handler of a menu or HUD button: it decides when a press counts (which
// pointer event, how many taps, how long a hold, an optional delay, a lock-out after the scene
// starts) and then acts, in this order: the UI manager's button dispatch (by the button's object
// name), a scene load through the scene fader, and its own hide / show / destroy lists.
//
// Three countdowns run on scaled frame time, so a paused game (time scale 0) stops them: the
// action delay, the hold and the lock-out. The action happens only when all three are done and
// enough taps have been counted.
#pragma once

#include "game/core/class_go_enable_disable.h"
#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/ui_events.h"

namespace tinwing::game::VarnoScripts {

// Values match the pointer event kinds of the UI toolkit.
enum class EnumPointerEvents : int {
  PointerDown = 0,
  PointerUp = 1,
  PointerEnter = 2,
  PointerExit = 3,
  PointerClick = 4,
  Drag = 5,
  BeginDrag = 6,
  EndDrag = 7,
};

enum class EnumCallFncs : int { None = 0, FncBtnPress = 1 };

class ButtonHandler : public Component, public PointerHandler {
 public:
  // Content: "VarnoScripts.ButtonHandler".
  static constexpr const char* kTypeName = "ButtonHandler";

  // Build indices from this one up mean "the active scene" (a reload).
  static constexpr int kReloadFrom = 100;

  EnumPointerEvents EnumPointerEvent = EnumPointerEvents::PointerClick;  // the trigger
  EnumCallFncs EnumCallFnc = EnumCallFncs::None;  // whether to call UiManager.FncBtnPress
  bool LoadScene = false;                         // whether the action loads a scene
  int SceneIdToLoad = 1000;                       // build index; 100 or more: reload the active one
  ClassGoEnableDisable ClsGos;                    // applied after the call and the load
  float TimeActionDelay = 0;                      // seconds from the trigger to the action
  float TimeMinBtnHold = 0;                       // seconds a press must be held
  float TimeMinDrag = 0;       // seconds of lock-out from the start of the component
  int MinBtnTapsRequired = 0;  // triggers needed before the action happens

  void OnStart() override;
  // Advances the three countdowns (CustomTimer).
  void OnFrame() override;

  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnPointerEnter(const PointerEvent&) override;
  void OnPointerExit(const PointerEvent&) override;
  void OnPointerClick(const PointerEvent&) override;
  void OnDrag(const PointerEvent&) override;
  void OnBeginDrag(const PointerEvent&) override;
  void OnEndDrag(const PointerEvent&) override;
  // The component takes every kind but acts only on its own; letting the others through would
  // hand them to a parent's handler.
  uint32_t pointerEventsHandled() const override { return kAllPointerEvents; }

  // Counts a trigger: arms the action delay if none runs, counts the tap, and acts if nothing
  // blocks it.
  void GetReadyToPerformAction();
  // A keyboard or controller press of the focused button: a whole press at once (down, up and
  // click), whichever pointer event the handler waits for.
  void PressFromKeys();
  // Acts when no countdown runs and enough taps are counted; otherwise nothing.
  void PerformAction();
  // The dispatch call, then the scene load.
  void CallFunction();
  void CustomTimer();

  float timerActionDelayLeft() const { return timerActionDelay; }
  float timerBtnHoldLeft() const { return timerBtnHold; }
  float timerDragLeft() const { return timerDrag; }
  int tapsCounted() const { return btnTapsCount; }

  std::string CheckFields() const override;

  static void Describe(TypeBuilder<ButtonHandler>& b);

 private:
  void Trigger(EnumPointerEvents kind);

  float timerActionDelay = 0;
  float timerBtnHold = 0;
  float timerDrag = 0;
  int btnTapsCount = 0;
};

}  // namespace tinwing::game::VarnoScripts

namespace tinwing {
template <>
struct EnumNames<game::VarnoScripts::EnumPointerEvents> {
  static constexpr const char* names[] = {"PointerDown", "PointerUp",    "PointerEnter",
                                          "PointerExit", "PointerClick", "Drag",
                                          "BeginDrag",   "EndDrag",      nullptr};
};
template <>
struct EnumNames<game::VarnoScripts::EnumCallFncs> {
  static constexpr const char* names[] = {"None", "FncBtnPress", nullptr};
};
}  // namespace tinwing
