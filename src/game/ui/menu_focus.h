// Keyboard and controller reach for the menus: the arrow keys (and the player's steering keys,
// WASD unless they chose others, and a controller's d-pad or stick) move a visible focus frame
// between the buttons and sliders of the panel on show, Enter (a controller's A) presses the
// focused button, and Escape (B) presses the shown panel's back button. Left and right on a focused
// slider move it by a tenth of its range.
//
// The panels are listed in content with the later ones on top: the shown panel is the last one
// active in the hierarchy. The focus stays hidden until a navigation key is used, and hides again
// when the pointer goes down, so mouse and touch work as before. Escape reaches the focus through
// UiManager (which otherwise pauses or opens the quit panel), so one key press acts once.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/reflect.h"

namespace tinwing::game {

struct FocusPanel {
  static constexpr const char* kTypeName = "FocusPanel";
  Ref<SceneObject> Panel;  // the panel; its active buttons and sliders take the focus
  Ref<SceneObject> First;  // focused when the panel shows (default: the top-left element)
  Ref<SceneObject> Back;   // pressed by Escape / B while the panel shows (optional)

  static void Describe(TypeBuilder<FocusPanel>& b) {
    b.Field<&FocusPanel::Panel>("Panel")
        .Field<&FocusPanel::First>("First")
        .Field<&FocusPanel::Back>("Back");
  }
};

class MenuFocus : public Component {
 public:
  static constexpr const char* kTypeName = "MenuFocus";

  std::vector<FocusPanel> Panels;  // later entries lie on top
  // Placed over the focused element (stretched to it, drawn on top of it). Without one the focus
  // still moves and presses, but shows only through the buttons' selected state.
  Ref<SceneObject> FocusFrame;

  void OnStart() override;
  void OnFrame() override;

  // Escape / B: presses the shown panel's back button; false when there is none to press. While
  // the keys are held (below) it presses nothing and answers true: the key is taken.
  bool Back();
  // The keys dialog takes the next key pressed: while held, no key moves or presses the focus,
  // and the frame in which the hold ends is still left alone.
  void HoldKeys(bool hold);
  bool keysHeld() const;

  SceneObject* focused() const { return focused_.get(); }
  bool focusVisible() const { return visible_; }

  std::string CheckFields() const override;

  static void Describe(TypeBuilder<MenuFocus>& b) {
    b.Field<&MenuFocus::Panels>("Panels").Field<&MenuFocus::FocusFrame>("FocusFrame");
  }

 private:
  const FocusPanel* ShownPanel() const;
  void Candidates(const FocusPanel& panel, std::vector<SceneObject*>& out) const;
  SceneObject* FirstOf(const FocusPanel& panel) const;
  void Focus(SceneObject* object);
  void Move(Vec2 direction);
  void Press(SceneObject& object);
  void PlaceFrame();

  Ref<SceneObject> focused_;
  Ref<SceneObject> shownPanel_;
  bool visible_ = false;
  Vec2 lastAxes_;  // the navigation axes last frame, for their edges
  bool holdKeys_ = false;
  uint64_t heldThroughFrame_ = UINT64_MAX;  // the frame the last hold ended in
};

}  // namespace tinwing::game
