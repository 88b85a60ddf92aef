/*
 * Turns pointer events and key presses into one button action, gated by three countdowns and a tap
 * count. An event passes Trigger, which lets through only the configured kind, then
 * GetReadyToPerformAction, which arms the delay and counts the tap; PerformAction then acts or
 * returns. With a delay set, CustomTimer calls PerformAction again once the delay has run out. A
 * countdown is idle at 0 and blocks the action while above 0.
 */
#include "game/ui/button_handler.h"

#include <cmath>

#include "game/sceneflow/scene_fader.h"
#include "game/ui/ui_manager.h"
#include "platform/world.h"

namespace tinwing::game::VarnoScripts {

namespace {

// A countdown field from content that is NaN or infinite would never end (or end at once); it
// is read as 0, as if not set.
float Seconds(float v) { return std::isfinite(v) && v > 0 ? v : 0; }

}  // namespace

void ButtonHandler::Describe(TypeBuilder<ButtonHandler>& b) {
  b.Field<&ButtonHandler::EnumPointerEvent>("EnumPointerEvent")
      .Field<&ButtonHandler::EnumCallFnc>("EnumCallFnc")
      .Field<&ButtonHandler::LoadScene>("LoadScene")
      .Field<&ButtonHandler::SceneIdToLoad>("SceneIdToLoad")
      .Field<&ButtonHandler::ClsGos>("ClsGos")
      .Field<&ButtonHandler::TimeActionDelay>("TimeActionDelay")
      .Field<&ButtonHandler::TimeMinBtnHold>("TimeMinBtnHold")
      .Field<&ButtonHandler::TimeMinDrag>("TimeMinDrag")
      .Field<&ButtonHandler::MinBtnTapsRequired>("MinBtnTapsRequired");
}

// The countdowns do not lean on this check: Seconds reads the same bad values as 0.
std::string ButtonHandler::CheckFields() const {
  if (!std::isfinite(TimeActionDelay) || TimeActionDelay < 0)
    return "TimeActionDelay: must be a number of seconds, 0 or more";
  if (!std::isfinite(TimeMinBtnHold) || TimeMinBtnHold < 0)
    return "TimeMinBtnHold: must be a number of seconds, 0 or more";
  if (!std::isfinite(TimeMinDrag) || TimeMinDrag < 0)
    return "TimeMinDrag: must be a number of seconds, 0 or more";
  return {};
}

// Nothing else arms the lock-out, so it runs once from here.
void ButtonHandler::OnStart() { timerDrag = Seconds(TimeMinDrag); }

void ButtonHandler::OnFrame() { CustomTimer(); }

void ButtonHandler::CustomTimer() {
  const float dt = world().time().deltaTime();
  if (timerActionDelay > 0) {
    timerActionDelay -= dt;
    if (timerActionDelay <= 0) {
      timerActionDelay = 0;
      // The call does nothing while a hold or the lock-out still runs; whichever runs out later
      // arms the delay again below.
      PerformAction();
    }
  }
  // A countdown re-armed below is first advanced in the next frame.
  if (timerBtnHold > 0) {
    timerBtnHold -= dt;
    if (timerBtnHold <= 0) {
      timerBtnHold = 0;
      // With TimeActionDelay 0 this arms nothing: the end of the hold only lifts the block, and
      // the action waits for the next trigger.
      timerActionDelay = Seconds(TimeActionDelay);
    }
  }
  if (timerDrag > 0) {
    timerDrag -= dt;
    if (timerDrag <= 0) {
      timerDrag = 0;
      timerActionDelay = Seconds(TimeActionDelay);
    }
  }
}

void ButtonHandler::Trigger(EnumPointerEvents kind) {
  if (kind == EnumPointerEvent) GetReadyToPerformAction();
}

void ButtonHandler::OnPointerDown(const PointerEvent&) {
  Trigger(EnumPointerEvents::PointerDown);
  timerBtnHold = Seconds(TimeMinBtnHold);
}

void ButtonHandler::OnPointerUp(const PointerEvent&) {
  // The trigger comes before the hold is cleared, so a release that comes too early is still
  // blocked by it.
  Trigger(EnumPointerEvents::PointerUp);
  // Letting go cancels a hold in progress without completing it.
  timerBtnHold = 0;
}

void ButtonHandler::OnPointerEnter(const PointerEvent&) {
  Trigger(EnumPointerEvents::PointerEnter);
}
void ButtonHandler::OnPointerExit(const PointerEvent&) { Trigger(EnumPointerEvents::PointerExit); }
void ButtonHandler::OnPointerClick(const PointerEvent&) {
  Trigger(EnumPointerEvents::PointerClick);
}
void ButtonHandler::OnDrag(const PointerEvent&) { Trigger(EnumPointerEvents::Drag); }
void ButtonHandler::OnBeginDrag(const PointerEvent&) { Trigger(EnumPointerEvents::BeginDrag); }
void ButtonHandler::OnEndDrag(const PointerEvent&) { Trigger(EnumPointerEvents::EndDrag); }

void ButtonHandler::PressFromKeys() { GetReadyToPerformAction(); }

void ButtonHandler::GetReadyToPerformAction() {
  // A delay already running is not restarted.
  if (timerActionDelay <= 0) timerActionDelay = Seconds(TimeActionDelay);
  // The count is never reset: once enough, every later trigger is enough.
  if (MinBtnTapsRequired > 0 && btnTapsCount < MinBtnTapsRequired) ++btnTapsCount;
  // With no countdown running and 3 taps required, the first two triggers count to 1 and 2 and
  // stop in PerformAction; the third acts.
  PerformAction();
}

void ButtonHandler::PerformAction() {
  if (timerActionDelay > 0 || timerBtnHold > 0 || timerDrag > 0) return;
  if (btnTapsCount < MinBtnTapsRequired) return;
  CallFunction();
  UiManager::Instance().FncEnableDisableGos(ClsGos);
}

void ButtonHandler::CallFunction() {
  if (EnumCallFnc == EnumCallFncs::FncBtnPress) UiManager::Instance().FncBtnPress(&transform());
  if (!LoadScene) return;
  SceneFader& fader = SceneFader::Instance();
  // Index 99 is the last one loaded as it stands; the default 1000 reloads the active scene.
  if (SceneIdToLoad < kReloadFrom)
    fader.LoadScene(SceneIdToLoad);
  else
    fader.LoadScene(world().scenes().activeBuildIndex());
}

}  // namespace tinwing::game::VarnoScripts
