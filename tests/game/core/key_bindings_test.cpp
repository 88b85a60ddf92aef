// The player's keys: which keys an action may take, reading the stored keys with their
// fall-backs, and the stored keys reaching the input at a scene start.
#include <gtest/gtest.h>

#include <string>

#include "game/core/key_bindings.h"
#include "game/game_test_util.h"
#include "platform/log.h"

namespace tinwing::game::test {
namespace {

// An empty answer means the key may be taken; otherwise the text is the reason shown. One key can
// be refused for different reasons depending on the action: Escape for Left is kept for going
// back, while Escape for Pause's second slot is refused because Pause already holds it in its
// first.
TEST(KeyRefusal, AKeyInUseOrKeptForSomethingElseIsRefusedWithItsReason) {
  KeyMap map = KeyMap::Defaults();
  // Slots count from 0, so this fills Pause's second slot and gives the row that asks for P on
  // Right something to clash with.
  map.Set(KeyAction::Pause, 1, Key::P);
  struct Case {
    KeyAction action;
    int slot;
    Key key;
    const char* refusal;  // "" when taken
  } cases[] = {
      {KeyAction::Left, 0, Key::W, "W is already used for Up"},
      {KeyAction::Up, 0, Key::W, "W is already used for Up"},  // the action's other slot
      {KeyAction::Up, 1, Key::W, ""},                          // its own key again
      {KeyAction::Right, 1, Key::P, "P is already used for Pause"},
      {KeyAction::Pause, 1, Key::Left, "LEFT ARROW is already used for Left"},
      {KeyAction::Up, 0, Key::I, ""},
      {KeyAction::Pause, 1, Key::Space, ""},
      {KeyAction::Up, 0, Key::LeftShift, ""},
      {KeyAction::Up, 0, Key::Enter, "ENTER is kept for choosing in menus"},
      {KeyAction::Down, 1, Key::M, "M is kept for the magnet"},
      {KeyAction::Down, 1, Key::F11, "F11 is kept for fullscreen"},
      {KeyAction::Left, 0, Key::Escape, "ESCAPE is kept for going back"},
      {KeyAction::Pause, 1, Key::Escape, "ESCAPE is already used for Pause"},
      {KeyAction::Up, 0, Key::None, ""},  // an empty slot is always allowed
  };
  // No row stores its key in the map, so every question meets the same bindings and the order of
  // the rows does not matter.
  for (const Case& c : cases)
    EXPECT_EQ(KeyRefusal(map, c.action, c.slot, c.key), c.refusal)
        << ActionLabel(c.action) << " " << c.slot << " " << KeyName(c.key);
}

// These labels are separate from the stored names: an empty slot is shown as "-" here but stored
// as the word "None".
TEST(KeyLabels, ShowArrowsAndWordsAsThePlayerReadsThem) {
  EXPECT_EQ(KeyLabel(Key::Up), "UP ARROW");
  EXPECT_EQ(KeyLabel(Key::Right), "RIGHT ARROW");
  EXPECT_EQ(KeyLabel(Key::LeftShift), "LEFT SHIFT");
  EXPECT_EQ(KeyLabel(Key::Escape), "ESCAPE");
  EXPECT_EQ(KeyLabel(Key::Digit7), "7");
  EXPECT_EQ(KeyLabel(Key::F12), "F12");
  EXPECT_EQ(KeyLabel(Key::None), "-");
}

// A value that is unreadable or not allowed falls back to the default of its slot, whereas a clash
// gives up the whole map, since neither of the two slots can be preferred. In the last row W meets
// a default binding, and Pause's second slot returns to its own default, which is empty.
TEST(StoredKeys, BadValuesFallBackToTheirDefaultsAndAreReportedOnce) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> stored;
    KeyAction action;
    int slot;
    Key want;
    bool warns;
  } cases[] = {
      {"missing", {}, KeyAction::Up, 0, Key::Up, false},
      {"a key", {{"Key.Up", "I"}}, KeyAction::Up, 0, Key::I, false},
      {"second slot", {{"Key.Left2", "J"}}, KeyAction::Left, 1, Key::J, false},
      {"emptied", {{"Key.Down2", "None"}}, KeyAction::Down, 1, Key::None, false},
      {"not a key", {{"Key.Up", "Banana"}}, KeyAction::Up, 0, Key::Up, true},
      {"lower case", {{"Key.Right", "d"}}, KeyAction::Right, 0, Key::Right, true},
      {"empty text", {{"Key.Pause", ""}}, KeyAction::Pause, 0, Key::Escape, true},
      {"kept key", {{"Key.Up", "Enter"}}, KeyAction::Up, 0, Key::Up, true},
      {"escape to steer", {{"Key.Left", "Escape"}}, KeyAction::Left, 0, Key::Left, true},
      // Two slots with one key: the whole map goes back to the defaults.
      {"clash", {{"Key.Up", "J"}, {"Key.Left", "J"}}, KeyAction::Up, 0, Key::Up, true},
      {"clash with a default", {{"Key.Pause2", "W"}}, KeyAction::Pause, 1, Key::None, true},
  };
  for (const Case& c : cases) {
    Harness h(FixtureOptions());
    for (const auto& [key, value] : c.stored) h.store().SetString(key, value);
    // Counted after the store is filled, so that only warnings from reading the keys are compared.
    const int before = LogCount(LogLevel::Warning);
    const KeyMap map = ReadKeyMap(h.store());
    EXPECT_EQ(map.key(c.action, c.slot), c.want) << c.what;
    EXPECT_EQ(LogCount(LogLevel::Warning) > before, c.warns) << c.what;
    if (c.warns) {
      ReadKeyMap(h.store());
      // The count is exact: the first read gives a single warning and the second adds none, even
      // in the clash row where two stored keys are involved.
      EXPECT_EQ(LogCount(LogLevel::Warning), before + 1) << c.what << ": reported once";
    }
  }
}

// An emptied slot has to be written as "None", not left out, because a missing key reads back as
// the slot's default. The second slot, index 1, has the suffix 2 in its stored name.
TEST(StoredKeys, StoredMapReadsBackEqual) {
  Harness h(FixtureOptions());
  KeyMap map = KeyMap::Defaults();
  map.Set(KeyAction::Up, 0, Key::I);
  map.Set(KeyAction::Down, 1, Key::None);
  map.Set(KeyAction::Pause, 1, Key::P);
  StoreKeyMap(h.store(), map);
  EXPECT_EQ(h.store().GetString("Key.Up"), "I");
  EXPECT_EQ(h.store().GetString("Key.Down2"), "None");
  EXPECT_EQ(h.store().GetString("Key.Pause2"), "P");
  // Comparing whole maps also covers the slots that were left at their defaults.
  EXPECT_EQ(ReadKeyMap(h.store()), map);
}

// With J in the first Left slot and the second emptied, neither the left arrow nor A may steer any
// more, while D still steers right by default.
TEST(StoredKeys, ASceneStartHandsTheStoredKeysToTheSteering) {
  Harness h(FixtureOptions());
  h.store().SetString("Key.Left", "J");
  h.store().SetString("Key.Left2", "None");
  ASSERT_TRUE(h.LoadSceneText(HudScene())) << h.lastError();
  h.Step();
  struct Case {
    Key key;
    float horizontal;
  } cases[] = {{Key::J, -1}, {Key::Left, 0}, {Key::A, 0}, {Key::D, 1}};
  for (const Case& c : cases) {
    h.input().SetKey(c.key, true);
    h.Step();
    EXPECT_EQ(h.input().GetAxisRaw("Horizontal"), c.horizontal) << KeyName(c.key);
    // Released and stepped again, so that no key is still held when the next row is measured.
    h.input().SetKey(c.key, false);
    h.Step();
  }
  // A store changed between scenes is followed at the next start.
  h.store().DeleteKey("Key.Left");
  ASSERT_TRUE(h.LoadSceneText(HudScene())) << h.lastError();
  h.Step();
  // Read from the input's own map, not from the store, to show that the new scene start replaced
  // J.
  EXPECT_EQ(h.input().keyMap().key(KeyAction::Left, 0), Key::Left);
}

}  // namespace
}  // namespace tinwing::game::test
