// The city's HUD with the larger text ("LargeHud") and without: the text grows with its boxes,
// and in a wide and a narrow window no part of the HUD meets another or leaves the window, and no
// label or button leaves the box it sits in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/constants.h"
#include "harness/harness.h"
#include "platform/log.h"
#include "platform/ui_canvas.h"
#include "platform/ui_widgets.h"

namespace tinwing {
namespace {

UiRect RectOf(const SceneObject& o) { return o.Get<RectPlacement>()->pixelRect(); }

bool Overlap(const UiRect& a, const UiRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Inside(const UiRect& inner, const UiRect& outer) {
  const float slack = 0.5f;  // rounding of the layout
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.x + inner.width <= outer.x + outer.width + slack &&
         inner.y + inner.height <= outer.y + outer.height + slack;
}

std::string Show(const UiRect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
         " x " + std::to_string(r.height) + ")";
}

float FontOf(Harness& h, const char* name) { return h.FindAny(name)->Get<Text>()->fontSize; }

TEST(UiLargeHud, TheStoredSwitchGrowsTheHudTextByAFixedFactor) {
  struct Case {
    int stored;  // -1: no key
    float growth;
    bool warns;
  } cases[] = {{-1, 1, false}, {0, 1, false}, {1, 1.4f, false}, {7, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Harness h;
    if (c.stored >= 0) h.store().SetInt(game::Prefs::LargeHud, c.stored);
    const int warnings = LogCount(LogLevel::Warning);
    ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
    h.Step(2);
    EXPECT_EQ(LogCount(LogLevel::Warning) > warnings, c.warns) << LastLogProblem();
    // The labels a player reads during and after a run, with their authored sizes.
    const struct {
      const char* name;
      float size;
    } labels[] = {{"CoinsValue", 60}, {"DistanceValue", 60}, {"BatteryValue", 46},
                  {"BankValue", 40},  {"BankCaption", 30},   {"Hint", 30},
                  {"CoinsLabel", 44}, {"DistanceRun", 56},   {"NewBest", 46}};
    for (const auto& l : labels) EXPECT_FLOAT_EQ(FontOf(h, l.name), l.size * c.growth) << l.name;
    EXPECT_FLOAT_EQ(h.FindAny("CoinBadge")->Get<RectPlacement>()->size.y, 100 * c.growth);
  }
}

// Every part of the HUD at once, and each panel on show, in a wide and a narrow window.
TEST(UiLargeHud, NothingMeetsOrIsCutInAWideOrANarrowWindow) {
  struct Size {
    int width, height;
  } sizes[] = {{1280, 720}, {720, 1280}, {1920, 1080}};
  for (int stored : {0, 1})
    for (const Size& s : sizes) {
      SCOPED_TRACE((stored ? "large, " : "normal, ") + std::to_string(s.width) + "x" +
                   std::to_string(s.height));
      Harness h;
      h.store().SetInt(game::Prefs::LargeHud, stored);
      h.world().screen().SetSize(s.width, s.height);
      ASSERT_TRUE(h.LoadScene("S3_CityToy")) << h.lastError();
      h.Step(2);
      const UiRect window{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};

      const char* parts[] = {"CoinBadge", "DistanceBadge", "BatteryBadge", "BankBadge",
                             "Btn_Pause", "HintBacking",   "Joystick"};
      std::vector<UiRect> rects;
      for (const char* name : parts) {
        SceneObject* o = h.Find(name);
        ASSERT_NE(o, nullptr) << name;
        rects.push_back(RectOf(*o));
        EXPECT_TRUE(Inside(rects.back(), window)) << name << " " << Show(rects.back());
        // What the part holds stays inside it (a label outside its badge would be cut).
        for (std::size_t i = 0; i < o->transform().childCount(); ++i) {
          const SceneObject& child = o->transform().GetChild(i)->object();
          if (child.Get<RectPlacement>() == nullptr || child.name() == "Handle") continue;
          EXPECT_TRUE(Inside(RectOf(child), rects.back()))
              << child.name() << " " << Show(RectOf(child)) << " in " << name << " "
              << Show(rects.back());
        }
      }
      for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
          EXPECT_FALSE(Overlap(rects[i], rects[j]))
              << parts[i] << " " << Show(rects[i]) << " meets " << parts[j] << " "
              << Show(rects[j]);

      for (const char* panel : {"PausePanel", "LevelCompletePanel"}) {
        SceneObject* p = h.FindAny(panel);
        ASSERT_NE(p, nullptr) << panel;
        p->SetActive(true);
        // The fullest panel: a daily run that beat the best.
        h.FindAny("NewBest")->SetActive(true);
        h.FindAny("DailyFigures")->SetActive(true);
        h.Step(1);
        const Transform& card = *p->transform().FindChild("Card");
        const UiRect cardRect = RectOf(card.object());
        EXPECT_TRUE(Inside(cardRect, window)) << panel << " " << Show(cardRect);
        std::vector<const SceneObject*> items;
        for (std::size_t i = 0; i < card.childCount(); ++i) {
          const SceneObject& item = card.GetChild(i)->object();
          EXPECT_TRUE(Inside(RectOf(item), cardRect))
              << panel << "/" << item.name() << " " << Show(RectOf(item)) << " in "
              << Show(cardRect);
          items.push_back(&item);
        }
        for (std::size_t i = 0; i < items.size(); ++i)
          for (std::size_t j = i + 1; j < items.size(); ++j)
            EXPECT_FALSE(Overlap(RectOf(*items[i]), RectOf(*items[j])))
                << panel << ": " << items[i]->name() << " meets " << items[j]->name();
        p->SetActive(false);
      }
    }
}

}  // namespace
}  // namespace tinwing
