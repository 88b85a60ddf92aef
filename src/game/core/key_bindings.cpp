/*
 * Translates between the player's key map and its stored text, and decides which key an action may
 * take. Reading starts from the defaults, replaces each slot whose stored text is usable, then
 * checks the finished map for clashes. KeptKeyReason holds the fixed-use rules for both ReadKeyMap
 * and KeyRefusal, so a stored key and a newly chosen one meet the same limits.
 */
#include "game/core/key_bindings.h"

#include <cctype>

#include "platform/log.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

// Marks a slot emptied on purpose, as opposed to a missing entry, which leaves the default in
// place.
constexpr const char* kNoKey = "None";

struct OtherUse {
  Key key;
  const char* use;
};
// Keys with a fixed use elsewhere in the game; taking one would make it do two things at once.
constexpr OtherUse kOtherUses[] = {
    {Key::Enter, "choosing in menus"},
    {Key::F11, "fullscreen"},
    {Key::F3, "frame times"},
    {Key::M, "the magnet"},
    {Key::N, "the nitro"},
    {Key::B, "the shield"},
    {Key::O, "the paused sound"},
};

// Indexed by the KeyAction value and also part of the store names, so renaming a label orphans the
// keys already stored under it.
constexpr const char* kActionLabels[] = {"Up", "Down", "Left", "Right", "Pause"};

KeyAction ActionAt(int i) { return static_cast<KeyAction>(i); }

// A stored text as a log line may show it: printable ASCII only, cut short.
std::string Echo(const std::string& text) {
  constexpr std::size_t kMax = 32;
  std::string out;
  for (const char c : text.substr(0, kMax)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  return text.size() > kMax ? out + "..." : out;
}

// Why `k` may never be one of `action`'s keys, or "" when it may be.
std::string KeptKeyReason(KeyAction action, Key k) {
  for (const OtherUse& o : kOtherUses)
    if (o.key == k) return KeyLabel(k) + " is kept for " + o.use;
  if (k == Key::Escape && action != KeyAction::Pause)
    return KeyLabel(k) + " is kept for going back";
  return {};
}

}  // namespace

std::string KeyStoreName(KeyAction action, int slot) {
  // The first slot carries no number: slot 0 of Up is "Key.Up" and slot 1 is "Key.Up2".
  return std::string("Key.") + ActionLabel(action) + (slot == 0 ? "" : std::to_string(slot + 1));
}

const char* ActionLabel(KeyAction action) {
  const int i = static_cast<int>(action);
  return i >= 0 && i < KeyMap::kActions ? kActionLabels[i] : "?";
}

KeyAction ActionFromLabel(std::string_view label) {
  for (int i = 0; i < KeyMap::kActions; ++i)
    if (label == kActionLabels[i]) return ActionAt(i);
  return KeyAction::Count;
}

std::string KeyLabel(Key k) {
  switch (k) {
    case Key::None:
    case Key::Count:
      return "-";
    case Key::Up:
    case Key::Down:
    case Key::Left:
    case Key::Right:
      break;
    default: {
      // "LeftShift" reads "LEFT SHIFT".
      std::string out;
      for (const char c : std::string(KeyName(k))) {
        // The check for an empty result keeps the leading capital from getting a space before it.
        if (!out.empty() && std::isupper(static_cast<unsigned char>(c))) out += ' ';
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
      return out;
    }
  }
  std::string arrow = KeyName(k);
  for (char& c : arrow) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return arrow + " ARROW";
}

std::string KeyRefusal(const KeyMap& map, KeyAction action, int slot, Key k) {
  // Emptying a slot or choosing the key it already holds is accepted before any other rule is
  // tried.
  if (k == Key::None || map.key(action, slot) == k) return {};
  if (std::string reason = KeptKeyReason(action, k); !reason.empty()) return reason;
  for (int a = 0; a < KeyMap::kActions; ++a)
    for (int s = 0; s < KeyMap::kSlots; ++s)
      if (!(ActionAt(a) == action && s == slot) && map.key(ActionAt(a), s) == k)
        return KeyLabel(k) + " is already used for " + ActionLabel(ActionAt(a));
  return {};
}

KeyMap ReadKeyMap(PreferenceStore& store) {
  const KeyMap defaults = KeyMap::Defaults();
  KeyMap map = defaults;
  for (int a = 0; a < KeyMap::kActions; ++a)
    for (int s = 0; s < KeyMap::kSlots; ++s) {
      const KeyAction action = ActionAt(a);
      const std::string name = KeyStoreName(action, s);
      if (!store.HasKey(name)) continue;
      const std::string stored = store.GetString(name);
      const Key k = stored == kNoKey ? Key::None : KeyFromName(stored);
      // Unknown text also ends up as Key::None, so None is accepted only when the text says
      // exactly that; otherwise a misspelt key would silently empty the slot.
      const bool usable = k != Key::None ? KeptKeyReason(action, k).empty() : stored == kNoKey;
      if (!usable) {
        LogWarningOnce("keys.bad." + name + "=" + Echo(stored),
                       "stored key \"" + name + "\" holds \"" + Echo(stored) +
                           "\", which is not a key it can use; using " +
                           KeyLabel(defaults.key(action, s)));
        continue;
      }
      // Clashes are not tested yet, because later slots still hold defaults: a store that swaps
      // the Up and Down keys would seem to clash halfway through.
      map.Set(action, s, k);
    }
  // One key in two slots would do two things at once; no slot is more right than the other.
  for (int a = 0; a < KeyMap::kActions; ++a)
    for (int s = 0; s < KeyMap::kSlots; ++s) {
      // The slot's own key, asked for again with the slot empty: refused only for a clash.
      KeyMap others = map;
      // Without emptying the slot first, KeyRefusal would see its own key there and return early,
      // hiding a duplicate elsewhere.
      others.Set(ActionAt(a), s, Key::None);
      const Key k = map.key(ActionAt(a), s);
      const std::string clash = KeyRefusal(others, ActionAt(a), s, k);
      if (clash.empty()) continue;
      LogWarningOnce("keys.clash." + std::string(KeyName(k)),
                     "the stored keys clash (" + clash + "); using the default keys");
      // One clash drops every stored key, valid ones included, but the store itself is not
      // rewritten.
      return defaults;
    }
  return map;
}

void StoreKeyMap(PreferenceStore& store, const KeyMap& map) {
  for (int a = 0; a < KeyMap::kActions; ++a)
    for (int s = 0; s < KeyMap::kSlots; ++s) {
      const Key k = map.key(ActionAt(a), s);
      // Emptied slots are written too, since leaving the entry out would bring the default back at
      // the next read.
      store.SetString(KeyStoreName(ActionAt(a), s), k == Key::None ? kNoKey : KeyName(k));
    }
}

void ApplyStoredKeys(World& world) { world.input().SetKeyMap(ReadKeyMap(world.store())); }

}  // namespace tinwing::game
