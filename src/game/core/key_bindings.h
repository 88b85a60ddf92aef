// The player's keys: which keys steer and pause, kept in the preference store and handed to the
// input at every scene start and whenever the keys dialog applies a change.
//
// Stored keys: "Key.Up", "Key.Up2", "Key.Down", "Key.Down2", "Key.Left", "Key.Left2",
// "Key.Right", "Key.Right2", "Key.Pause", "Key.Pause2" (an action's first and second key), each
// holding a key's name as scripts write it ("W", "Left", "Escape") or "None" for an empty slot.
#pragma once

#include <string>

#include "platform/input.h"
#include "platform/store.h"

namespace tinwing {
class World;
}

namespace tinwing::game {

// "Key.Up" for the first slot, "Key.Up2" for the second.
std::string KeyStoreName(KeyAction action, int slot);
// The action as the dialog and its messages name it: "Up", "Down", "Left", "Right", "Pause".
const char* ActionLabel(KeyAction action);
// The action of such a label; KeyAction::Count for any other text.
KeyAction ActionFromLabel(std::string_view label);
// A key as the dialog shows it: "W", "UP ARROW", "LEFT SHIFT", "ESCAPE"; "-" for no key.
std::string KeyLabel(Key k);

// Why `k` may not become the key of `action`'s `slot` in `map`, as the dialog says it
// ("W is already used for Up"), or "" when it may. The key of that very slot is always allowed.
// Keys the game gives another use (Enter chooses in menus, F11 fullscreen, the power-up and sound
// shortcuts) are refused as well; Escape is kept for going back, though it may stay a pause key.
std::string KeyRefusal(const KeyMap& map, KeyAction action, int slot, Key k);

// The stored map. A missing key reads as its default; a stored value that is not a key the slot
// may hold is reported once and its default is used; a map whose keys would clash (one key in two
// slots) is reported once and read as the defaults.
KeyMap ReadKeyMap(PreferenceStore& store);
// Stores every slot of `map`.
void StoreKeyMap(PreferenceStore& store, const KeyMap& map);
// Reads the stored map into the world's input (called at each scene start).
void ApplyStoredKeys(World& world);

}  // namespace tinwing::game
