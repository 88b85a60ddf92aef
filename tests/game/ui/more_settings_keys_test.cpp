// The second settings page and the keys dialog of the main menu, driven through the generated
// menu scene as a player drives it: pointer clicks, and the keyboard alone.
#include <gtest/gtest.h>

#include <string>

#include "game/core/constants.h"
#include "game/core/key_bindings.h"
#include "game/core/prefs.h"
#include "game/ui/key_remap_dialog.h"
#include "game/ui/more_settings.h"
#include "game/ui/ui_test_util.h"

namespace tinwing::game::test {
namespace {

struct MainMenu {
  Harness h;

  MainMenu() {
    EXPECT_TRUE(h.LoadScene("S1_MainMenu")) << h.lastError();
    h.StepSeconds(2.0f);  // the fade-in (1.5 s) lets clicks through once it is over
  }
  bool Shown(const char* name) {
    SceneObject* o = h.FindAny(name);
    EXPECT_NE(o, nullptr) << name;
    return o != nullptr && o->activeInHierarchy();
  }
  std::string TextOf(const char* name) {
    SceneObject* o = h.FindAny(name);
    EXPECT_NE(o, nullptr) << name;
    const Text* t = o ? o->Get<Text>() : nullptr;
    return t ? t->text : "<no text>";
  }
  void Press(Key k) {
    h.input().SetKey(k, true);
    h.Step();
    h.input().SetKey(k, false);
    h.Step();
  }
  void OpenMore() {
    Click(h, "Btn_Settings");
    Click(h, "Btn_MoreSettings");
    ASSERT_TRUE(Shown("MorePanel"));
  }
  void OpenKeys() {
    OpenMore();
    Click(h, "Btn_Keys");
    ASSERT_TRUE(Shown("KeysPanel"));
  }
};

struct SwitchRow {
  const char* key;
  bool whenMissing;
  const char* on;   // the button shown while on
  const char* off;  // the button shown while off
};
constexpr SwitchRow kRows[] = {
    {Prefs::GhostOn, true, "Btn_GhostOn", "Btn_GhostOff"},
    {Prefs::ColourBlindLook, false, "Btn_ColourBlindOn", "Btn_ColourBlindOff"},
    {Prefs::LargeHud, false, "Btn_LargeHudOn", "Btn_LargeHudOff"},
    {Prefs::ReducedMotion, false, "Btn_ReducedMotionOn", "Btn_ReducedMotionOff"},
    {Prefs::RumbleOn, true, "Btn_RumbleOn", "Btn_RumbleOff"},
};

TEST(MoreSettingsPage, ApplyStoresTheShownSwitchesAndCancelPutsTheStoredOnesBack) {
  for (const SwitchRow& row : kRows) {
    MainMenu m;
    m.OpenMore();
    // A fresh store shows the default.
    EXPECT_EQ(m.Shown(row.on), row.whenMissing) << row.key;
    EXPECT_EQ(m.Shown(row.off), !row.whenMissing) << row.key;
    // Switched and cancelled: nothing stored, and the page shows the default again at once.
    Click(m.h, row.whenMissing ? row.on : row.off);
    Click(m.h, "Btn_CancelMore");
    EXPECT_TRUE(m.Shown("SettingsPanel")) << row.key;
    EXPECT_FALSE(m.h.store().HasKey(row.key)) << row.key;
    EXPECT_EQ(m.h.FindAny(row.on)->activeSelf(), row.whenMissing) << row.key;
    // Switched and applied: stored, every other row stored as shown.
    Click(m.h, "Btn_MoreSettings");
    Click(m.h, row.whenMissing ? row.on : row.off);
    Click(m.h, "Btn_ApplyMore");
    EXPECT_TRUE(m.Shown("SettingsPanel")) << row.key;
    for (const SwitchRow& other : kRows) {
      const bool want = &other == &row ? !other.whenMissing : other.whenMissing;
      EXPECT_EQ(ReadSwitch(m.h.store(), other.key, !want), want) << row.key << " / " << other.key;
    }
    // Reopened, the page shows what is stored.
    Click(m.h, "Btn_MoreSettings");
    EXPECT_EQ(m.Shown(row.on), !row.whenMissing) << row.key;
  }
}

TEST(MoreSettingsPage, ABadStoredValueShowsTheDefaultAndTheFirstPageKeepsItsChoices) {
  MainMenu m;
  m.h.store().SetInt(Prefs::RumbleOn, 7);
  m.h.store().SetInt(Prefs::LargeHud, 1);
  Click(m.h, "Btn_Settings");
  Click(m.h, "Btn_CnAccel");  // tilt, not yet stored
  Click(m.h, "Btn_MoreSettings");
  EXPECT_TRUE(m.Shown("Btn_RumbleOn"));
  EXPECT_TRUE(m.Shown("Btn_LargeHudOn"));
  Click(m.h, "Btn_CancelMore");
  Click(m.h, "Btn_ApplySettings");
  EXPECT_EQ(m.h.store().GetInt(Prefs::ControlType), 1);
  EXPECT_EQ(m.h.store().GetInt(Prefs::RumbleOn), 7) << "a cancelled page writes nothing";
}

TEST(KeysDialog, ARemappedKeyIsShownThenStoredAndSteersOnlyAfterApply) {
  MainMenu m;
  m.OpenKeys();
  EXPECT_EQ(m.TextOf("KeyUp1Caption"), "UP ARROW");
  EXPECT_EQ(m.TextOf("KeyPause2Caption"), "-");
  Click(m.h, "Btn_KeyUp1");
  EXPECT_EQ(m.TextOf("KeyUp1Caption"), KeyRemapDialog::kPressAKey);
  m.Press(Key::I);
  EXPECT_EQ(m.TextOf("KeyUp1Caption"), "I");
  EXPECT_EQ(m.TextOf("KeysMessage"), "");
  EXPECT_EQ(m.h.input().keyMap().key(KeyAction::Up, 0), Key::Up) << "not used before APPLY";
  EXPECT_FALSE(m.h.store().HasKey("Key.Up"));
  Click(m.h, "Btn_ApplyKeys");
  EXPECT_TRUE(m.Shown("MorePanel"));
  EXPECT_EQ(m.h.store().GetString("Key.Up"), "I");
  EXPECT_EQ(m.h.store().GetString("Key.Up2"), "W");
  m.h.input().SetKey(Key::I, true);
  m.h.Step();
  EXPECT_EQ(m.h.input().GetAxisRaw("Vertical"), 1.0f);
  m.h.input().SetKey(Key::I, false);
  m.h.input().SetKey(Key::Up, true);
  m.h.Step();
  EXPECT_EQ(m.h.input().GetAxisRaw("Vertical"), 0.0f);
  m.h.input().SetKey(Key::Up, false);
}

TEST(KeysDialog, AKeyInUseIsRefusedWithAMessageAndEscapeCancelsTheCapture) {
  MainMenu m;
  m.OpenKeys();
  const KeyRemapDialog& dialog = *m.h.world().FindComponent<KeyRemapDialog>();
  Click(m.h, "Btn_KeyLeft1");
  m.Press(Key::W);
  EXPECT_EQ(m.TextOf("KeysMessage"), "W is already used for Up");
  EXPECT_EQ(m.TextOf("KeyLeft1Caption"), "LEFT ARROW");
  EXPECT_FALSE(dialog.capturing());
  EXPECT_EQ(dialog.pendingKeys(), KeyMap::Defaults()) << "nothing changes";
  // Escape ends a capture and nothing else: the dialog stays, the key stays.
  Click(m.h, "Btn_KeyRight2");
  m.Press(Key::Escape);
  EXPECT_FALSE(dialog.capturing());
  EXPECT_TRUE(m.Shown("KeysPanel"));
  EXPECT_EQ(m.TextOf("KeyRight2Caption"), "D");
  // Not capturing, Escape is CANCEL.
  m.Press(Key::Escape);
  EXPECT_TRUE(m.Shown("MorePanel"));
  EXPECT_FALSE(m.Shown("KeysPanel"));
}

TEST(KeysDialog, BackspaceEmptiesASecondKeyAndNeverAFirst) {
  MainMenu m;
  m.OpenKeys();
  Click(m.h, "Btn_KeyUp2");
  m.Press(Key::Backspace);
  EXPECT_EQ(m.TextOf("KeyUp2Caption"), "-");
  Click(m.h, "Btn_KeyUp1");
  m.Press(Key::Backspace);
  EXPECT_EQ(m.TextOf("KeyUp1Caption"), "UP ARROW");
  EXPECT_EQ(m.TextOf("KeysMessage"), "Up keeps a first key: press another key to change it");
  Click(m.h, "Btn_ApplyKeys");
  EXPECT_EQ(m.h.store().GetString("Key.Up2"), "None");
  EXPECT_EQ(m.h.store().GetString("Key.Up"), "Up");
  // W is free now: it may take another action's slot.
  Click(m.h, "Btn_Keys");
  Click(m.h, "Btn_KeyPause2");
  m.Press(Key::W);
  EXPECT_EQ(m.TextOf("KeyPause2Caption"), "W");
}

TEST(KeysDialog, ResetShowsTheDefaultsAndCancelDropsWhatWasNotApplied) {
  MainMenu m;
  m.h.store().SetString("Key.Pause2", "P");
  m.h.store().SetString("Key.Down", "K");
  ApplyStoredKeys(m.h.world());
  m.OpenKeys();
  EXPECT_EQ(m.TextOf("KeyPause2Caption"), "P");
  EXPECT_EQ(m.TextOf("KeyDown1Caption"), "K");
  Click(m.h, "Btn_ResetKeys");
  EXPECT_EQ(m.TextOf("KeyPause2Caption"), "-");
  EXPECT_EQ(m.TextOf("KeyDown1Caption"), "DOWN ARROW");
  Click(m.h, "Btn_CancelKeys");
  EXPECT_EQ(m.h.store().GetString("Key.Down"), "K");
  Click(m.h, "Btn_Keys");
  EXPECT_EQ(m.TextOf("KeyDown1Caption"), "K") << "the cancelled reset is gone";
  Click(m.h, "Btn_ResetKeys");
  Click(m.h, "Btn_ApplyKeys");
  EXPECT_EQ(m.h.store().GetString("Key.Down"), "Down");
  EXPECT_EQ(m.h.store().GetString("Key.Pause2"), "None");
  EXPECT_EQ(m.h.input().keyMap(), KeyMap::Defaults());
}

TEST(KeysDialog, WorksWithTheKeyboardAlone) {
  MainMenu m;
  m.OpenKeys();
  // The first key shows the focus on the first row; Enter chooses it; the Enter that chose it is
  // not taken as the new key.
  m.Press(Key::Enter);
  m.Press(Key::Enter);
  EXPECT_EQ(m.TextOf("KeyUp1Caption"), KeyRemapDialog::kPressAKey);
  // Keys pressed while capturing move no focus: Down is refused (in use), the focus stays.
  m.Press(Key::Down);
  EXPECT_EQ(m.TextOf("KeysMessage"), "DOWN ARROW is already used for Down");
  m.Press(Key::Enter);
  m.Press(Key::K);
  EXPECT_EQ(m.TextOf("KeyUp1Caption"), "K");
  // Down to the next row and choose it.
  m.Press(Key::Down);
  m.Press(Key::Enter);
  EXPECT_EQ(m.TextOf("KeyDown1Caption"), KeyRemapDialog::kPressAKey);
  m.Press(Key::Escape);
  EXPECT_EQ(m.TextOf("KeyDown1Caption"), "DOWN ARROW");
  // To APPLY: down past the rows and reset, then Enter.
  for (int i = 0; i < 5; ++i) m.Press(Key::Down);
  m.Press(Key::Enter);
  EXPECT_FALSE(m.Shown("KeysPanel"));
  EXPECT_EQ(m.h.store().GetString("Key.Up"), "K");
}

}  // namespace
}  // namespace tinwing::game::test
