/*
 * Edits a pending copy of the key map, apart from the one in use. FncOpen copies the input's map
 * into it, FncChoose arms one row, and OnFrame passes a later key press to Take or Empty, which
 * change only the copy. FncApply stores the copy and gives it to the input, while FncCancel
 * overwrites it with the input's map. EndCapture is the shared way out of a capture: it gives the
 * menu focus its keys back and redraws the rows.
 */
#include "game/ui/key_remap_dialog.h"

#include "game/core/key_bindings.h"
#include "game/ui/menu_focus.h"
#include "platform/world.h"

namespace tinwing::game {

void KeyRemapDialog::Describe(TypeBuilder<KeyRemapDialog>& b) {
  b.Field<&KeyRemapDialog::Rows>("Rows")
      .Field<&KeyRemapDialog::Message>("Message")
      .Field<&KeyRemapDialog::CaptureColor>("CaptureColor")
      .Entry("FncOpen", EntryArgKind::None,
             [](KeyRemapDialog& d, const EntryArgs&) { d.FncOpen(); })
      .Entry("FncChoose", EntryArgKind::None,
             [](KeyRemapDialog& d, const EntryArgs& a) { d.FncChoose(a.SenderAs<Button>()); })
      .Entry("FncReset", EntryArgKind::None,
             [](KeyRemapDialog& d, const EntryArgs&) { d.FncReset(); })
      .Entry("FncApply", EntryArgKind::None,
             [](KeyRemapDialog& d, const EntryArgs&) { d.FncApply(); })
      .Entry("FncCancel", EntryArgKind::None,
             [](KeyRemapDialog& d, const EntryArgs&) { d.FncCancel(); });
}

// Reports the first bad row only; an empty string means that every row passed.
std::string KeyRemapDialog::CheckFields() const {
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    const std::string at = "Rows[" + std::to_string(i) + "]";
    if (ActionFromLabel(Rows[i].Action) == KeyAction::Count)
      return at + ".Action: \"" + Rows[i].Action + "\" is not one of Up, Down, Left, Right, Pause";
    if (Rows[i].Slot < 0 || Rows[i].Slot >= KeyMap::kSlots) return at + ".Slot: must be 0 or 1";
    if (!Rows[i].KeyButton || !Rows[i].Caption) return at + ": KeyButton and Caption must be set";
  }
  return {};
}

void KeyRemapDialog::Say(const std::string& text) {
  if (Message) Message->text = text;
}

void KeyRemapDialog::ShowKeys() {
  // Own colours are read before any row is tinted. Read during a capture, CaptureColor would be
  // kept as that row's own colour.
  if (rowColors_.size() != Rows.size()) {
    rowColors_.assign(Rows.size(), Color::White());
    for (std::size_t i = 0; i < Rows.size(); ++i)
      if (Image* image = Rows[i].KeyButton ? Rows[i].KeyButton->image() : nullptr)
        rowColors_[i] = image->color;
  }
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    const KeyRow& row = Rows[i];
    const bool capturing = static_cast<int>(i) == capturing_;
    if (Image* image = row.KeyButton ? row.KeyButton->image() : nullptr)
      image->color = capturing ? CaptureColor : rowColors_[i];
    if (row.Caption)
      row.Caption->text =
          capturing ? kPressAKey : KeyLabel(pending_.key(ActionFromLabel(row.Action), row.Slot));
  }
}

void KeyRemapDialog::EndCapture() {
  // Callers need not know whether a capture runs; without one, neither the hold nor the rows are
  // touched.
  if (capturing_ < 0) return;
  capturing_ = -1;
  // The focus still counts the keys as held for the rest of this frame, so the Escape that cancels
  // a capture does not also press the back button.
  if (MenuFocus* focus = world().FindComponent<MenuFocus>()) focus->HoldKeys(false);
  ShowKeys();
}

void KeyRemapDialog::FncOpen() {
  EndCapture();
  pending_ = world().input().keyMap();
  Say("");
  ShowKeys();
}

void KeyRemapDialog::FncChoose(const Button* button) {
  if (button == nullptr) return;
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    if (Rows[i].KeyButton.get() != button) continue;
    // Choosing a second row during a capture just moves the index; ShowKeys then gives the first
    // row its colour and key back.
    capturing_ = static_cast<int>(i);
    // OnFrame skips this frame, so the Enter that chose the row is not taken as its new key.
    captureFrame_ = world().time().frameCount();
    if (MenuFocus* focus = world().FindComponent<MenuFocus>()) focus->HoldKeys(true);
    // The second key's longer prompt is kept to one line of the dialog.
    Say(Rows[i].Slot > 0
            ? "New key for " + Rows[i].Action + "  -  Backspace empties  -  Escape cancels"
            : "Press the new key for " + Rows[i].Action + "  -  Escape cancels");
    ShowKeys();
    return;
  }
}

void KeyRemapDialog::Take(Key k) {
  // Needs a running capture: an index of -1 would fall outside Rows. OnFrame checks this before it
  // calls Take or Empty.
  const KeyRow& row = Rows[static_cast<std::size_t>(capturing_)];
  const KeyAction action = ActionFromLabel(row.Action);
  const std::string refusal = KeyRefusal(pending_, action, row.Slot, k);
  if (refusal.empty()) {
    pending_.Set(action, row.Slot, k);
    Say("");
  } else {
    Say(refusal);
  }
  // Comes last, because the redraw inside it must already see the changed pending_.
  EndCapture();
}

void KeyRemapDialog::Empty() {
  const KeyRow& row = Rows[static_cast<std::size_t>(capturing_)];
  if (row.Slot > 0) {
    pending_.Set(ActionFromLabel(row.Action), row.Slot, Key::None);
    Say("");
  } else {
    Say(row.Action + " keeps a first key: press another key to change it");
  }
  EndCapture();
}

void KeyRemapDialog::OnFrame() {
  if (capturing_ < 0 || world().time().frameCount() == captureFrame_) return;
  const Input& in = world().input();
  // Escape and Backspace are tested before the loop, so neither can be bound to an action here.
  if (in.GetKeyDown(Key::Escape)) {
    Say("");
    EndCapture();
    return;
  }
  if (in.GetKeyDown(Key::Backspace)) {
    Empty();
    return;
  }
  // If several keys go down in one frame, the one with the lowest Key value wins and the others
  // are ignored.
  for (int i = 1; i < static_cast<int>(Key::Count); ++i)
    if (in.GetKeyDown(static_cast<Key>(i))) {
      Take(static_cast<Key>(i));
      return;
    }
}

// A dialog switched off in mid-capture would otherwise leave the menu focus without its keys.
void KeyRemapDialog::OnDisable() { EndCapture(); }

void KeyRemapDialog::FncReset() {
  EndCapture();
  pending_ = KeyMap::Defaults();
  Say("Default keys shown  -  APPLY keeps them");
  ShowKeys();
}

void KeyRemapDialog::FncApply() {
  // An unfinished capture is dropped, so its row is stored with the key it had before.
  EndCapture();
  StoreKeyMap(world().store(), pending_);
  world().input().SetKeyMap(pending_);
  Say("");
}

void KeyRemapDialog::FncCancel() {
  EndCapture();
  pending_ = world().input().keyMap();
  Say("");
  ShowKeys();
}

}  // namespace tinwing::game
