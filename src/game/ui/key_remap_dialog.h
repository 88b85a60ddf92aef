// The keys dialog: a row per action and slot shows the key it uses; choosing a row (click, tap or
// Enter on the focused row) shows "PRESS A KEY" there and takes the next key pressed. Escape
// cancels the capture; Backspace empties an action's second key (every action keeps a first
// one, so the keyboard can always steer and pause); a key that another action already uses (or that
// the game keeps for something else) is refused with a message and nothing changes; RESET TO
// DEFAULTS (FncReset) puts every default back. Changes are shown, not yet used: APPLY (FncApply)
// stores them and hands them to the input, CANCEL (FncCancel) drops them. Opening the dialog
// (FncOpen) shows the keys in use.
//
// While it captures, the menu focus leaves the keys alone, so the key pressed neither moves the
// focus nor goes back.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/input.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/ui_widgets.h"

namespace tinwing::game {

struct KeyRow {
  static constexpr const char* kTypeName = "KeyRow";
  std::string Action;     // "Up", "Down", "Left", "Right" or "Pause"
  int Slot = 0;           // 0: the action's first key, 1: its second
  Ref<Button> KeyButton;  // choosing it captures the row's key
  Ref<Text> Caption;      // shows the key, or "PRESS A KEY" while capturing

  static void Describe(TypeBuilder<KeyRow>& b) {
    b.Field<&KeyRow::Action>("Action")
        .Field<&KeyRow::Slot>("Slot")
        .Field<&KeyRow::KeyButton>("KeyButton")
        .Field<&KeyRow::Caption>("Caption");
  }
};

class KeyRemapDialog : public Component {
 public:
  static constexpr const char* kTypeName = "KeyRemapDialog";
  static constexpr const char* kPressAKey = "PRESS A KEY";

  std::vector<KeyRow> Rows;
  Ref<Text> Message;  // what the dialog has to say: the capture's prompt, a refusal, a reset
  Color CaptureColor{0.9f, 0.5f, 0.15f, 1};  // the capturing row's button, so it stands out

  void FncOpen();
  // Starts capturing the row of `button` (the widget that sent the click).
  void FncChoose(const Button* button);
  void FncReset();
  void FncApply();
  void FncCancel();

  // The keys shown, not yet used.
  const KeyMap& pendingKeys() const { return pending_; }
  bool capturing() const { return capturing_ >= 0; }

  void OnFrame() override;
  void OnDisable() override;

  std::string CheckFields() const override;
  static void Describe(TypeBuilder<KeyRemapDialog>& b);

 private:
  void ShowKeys();
  void Say(const std::string& text);
  void EndCapture();
  // Takes `k` for the capturing row, or refuses it with the reason.
  void Take(Key k);
  // Empties the capturing row's slot when it is a second key; a first key is kept, with a message.
  void Empty();

  KeyMap pending_ = KeyMap::Defaults();
  std::vector<Color> rowColors_;  // each row button's own colour, kept while one is tinted
  int capturing_ = -1;            // the row taking the next key; -1: none
  uint64_t captureFrame_ = 0;     // the frame the capture began (its own keys are not taken)
};

}  // namespace tinwing::game
