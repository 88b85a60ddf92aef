// Slider values and listeners, image fill, button state on screen, entry-point wiring.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/disc_texture.h"
#include "engine/ui/ui_draw_sink.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_test_util.h"

namespace tinwing {
namespace {

using uitest::Pointer;

TEST(SliderTest, ValueIsClampedAndRoundedOnEverySet) {
  struct Case {
    float min, max;
    bool whole;
    float set, expect;
  };
  // Each row sets a range, then a value. Whole-number rows with fractional bounds must give a
  // whole number inside the range: 9 is limited to 3.5, which would round up to 4 and leave the
  // range, so 3 is expected; 0 gives 1 and not 0.5. In the {5, 5} row the range has no width and 7
  // ends as 5.
  const Case cases[] = {
      {0, 1, false, 5, 1},        {0, 1, false, -3, 0},     {0, 1, false, 0.25f, 0.25f},
      {-80, 0, false, -100, -80}, {-80, 0, false, 10, 0},   {0, 10, true, 3.6f, 4},
      {0.5f, 3.5f, true, 0, 1},   {0.5f, 3.5f, true, 9, 3}, {5, 5, false, 7, 5},
  };
  Harness h;
  Slider* s = h.world().CreateObject("S").Add<Slider>();
  for (const Case& c : cases) {
    // The same slider serves each row and still holds the last row's value, so mode and range are
    // set before the value that is checked.
    s->wholeNumbers = c.whole;
    s->SetRange(c.min, c.max);
    s->SetValue(c.set);
    EXPECT_FLOAT_EQ(s->value(), c.expect) << c.min << ".." << c.max << " set " << c.set;
  }
  s->SetRange(3, -3);  // reversed: swapped
  EXPECT_FLOAT_EQ(s->minValue(), -3);
  EXPECT_FLOAT_EQ(s->maxValue(), 3);
  // NaN compares false with both bounds, so a clamp made of plain comparisons could let it
  // through. The test asks only for a finite result, not for a particular one.
  s->SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isfinite(s->value()));
}

TEST(SliderTest, ListenersHearOnlyRealChanges) {
  Harness h;
  // No range is set here, so the expected values rest on the slider's default range ending at 1:
  // both 7 and 3 become 1.
  Slider* s = h.world().CreateObject("S").Add<Slider>();
  std::vector<float> heard;
  int id = s->AddValueListener([&](float v) { heard.push_back(v); });
  s->SetValue(0.5f);
  s->SetValue(0.5f);  // same value
  s->SetValue(7);     // clamps to 1: a change
  s->SetValue(3);     // clamps to 1 again: no change
  // This stores 0.2 silently. It adds nothing to the list, but the next line starts from it.
  s->SetValueWithoutNotify(0.2f);
  s->SetRange(0.5f, 1);  // re-clamps 0.2 to 0.5: a change
  // The id returned by AddValueListener removes the listener. The following 0.9 is a real change,
  // so its absence from the list shows that the removal worked.
  s->RemoveValueListener(id);
  s->SetValue(0.9f);
  EXPECT_EQ(heard, (std::vector<float>{0.5f, 1, 0.5f}));
}

TEST(SliderTest, PointerDragSetsValueAndMovesFillAndHandle) {
  Harness h;
  Canvas& canvas = uitest::MakeCanvas(h);
  // A 1000-wide slider centred on the window: x 460..1460.
  SceneObject& so = uitest::MakeElement(h, canvas, "Sdr", {0, 0}, {1000, 40});
  so.Add<Image>();
  Slider* s = so.Add<Slider>();
  s->SetRange(-80, 0);
  // The fill starts with no size and the test never gives it one, so the widths checked below come
  // from the slider.
  SceneObject& fill = uitest::MakeElement(h, *s, "Fill", {0, 0}, {0, 0});
  SceneObject& handle = uitest::MakeElement(h, *s, "Handle", {0, 0}, {20, 40});
  s->fillRect = fill.Get<RectPlacement>();
  s->handleRect = handle.Get<RectPlacement>();
  std::vector<float> heard;
  s->AddValueListener([&](float v) { heard.push_back(v); });

  // The press alone sets the value, before any movement. The pointer is 500 of 1000 along the
  // track, so the value is -80 + 0.5 * 80 = -40.
  Pointer(h, {960, 540}, true);  // middle
  EXPECT_FLOAT_EQ(s->value(), -40);
  // Only x counts for the value: (1210 - 460) / 1000 = 0.75, and -80 + 0.75 * 80 = -20.
  Pointer(h, {1210, 560}, true);  // three quarters, a little off the track
  EXPECT_FLOAT_EQ(s->value(), -20);
  // With the button still held, the drag goes on outside the slider and even outside the window,
  // and the value stops at the maximum, 0. The release at the same point must not be heard as
  // another change.
  Pointer(h, {3000, 540}, true);  // past the end
  Pointer(h, {3000, 540}, false);
  EXPECT_FLOAT_EQ(s->value(), 0);
  EXPECT_EQ(heard, (std::vector<float>{-40, -20, 0}));
  h.Step();
  EXPECT_FLOAT_EQ(fill.Get<RectPlacement>()->pixelRect().width, 1000);
  // -60 is a quarter of the way from -80 to 0, so the fill is 250 of 1000 wide and the handle's
  // centre sits at 460 + 250 = 710. The rects are read after a frame has run.
  s->SetValue(-60);
  h.Step();
  EXPECT_FLOAT_EQ(fill.Get<RectPlacement>()->pixelRect().width, 250);
  EXPECT_FLOAT_EQ(handle.Get<RectPlacement>()->pixelRect().Center().x, 710);
}

TEST(ImageTest, FillAmountStaysWithinZeroToOne) {
  Harness h;
  Image* img = h.world().CreateObject("I").Add<Image>();
  // NaN has no nearest bound, so its result is fixed here as 0, the low end.
  const std::pair<float, float> cases[] = {
      {0.75f, 0.75f}, {1.5f, 1}, {-0.2f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (auto [set, expect] : cases) {
    img->SetFillAmount(set);
    EXPECT_FLOAT_EQ(img->fillAmount(), expect) << set;
  }
}

// Returns the i-th quad, counting from zero and passing over text commands, or null if there are
// fewer. The pointer leads into the list itself, so fetch it again after a Step, which may rebuild
// the list.
const UiQuadCommand* QuadAt(const UiDrawList& list, std::size_t i) {
  std::size_t n = 0;
  for (const auto& c : list.commands)
    if (c.kind == UiDrawCommand::Kind::Quad && n++ == i) return &c.quad;
  return nullptr;
}

// A round image without a sprite draws through the shared disc: opaque at its centre, clear in
// its corners; a sprite of its own wins.
TEST(ImageTest, ARoundImageDrawsTheDisc) {
  Harness h;
  Canvas& canvas = uitest::MakeCanvas(h);
  Image* img = uitest::MakeElement(h, canvas, "Round", {0, 0}, {100, 100}).Add<Image>();
  img->round = true;
  h.Step();
  // The written return type matters: with a deduced one the lambda would return a copy of the
  // list, and the pointer from QuadAt would dangle once that copy was gone.
  auto list = [&]() -> const UiDrawList& { return h.world().Subsystem<UiSystem>()->drawList(); };
  const UiQuadCommand* q = QuadAt(list(), 0);
  ASSERT_NE(q, nullptr);
  ASSERT_EQ(q->texture, &DiscTexture());
  const Texture& disc = DiscTexture();
  auto alpha = [&](int x, int y) {
    // Pixels are four bytes each, row by row, with alpha last, hence * 4 + 3.
    return disc.pixels[(static_cast<std::size_t>(y) * disc.width + x) * 4 + 3];
  };
  EXPECT_EQ(alpha(disc.width / 2, disc.height / 2), 255);
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(disc.width - 1, disc.height - 1), 0);
  EXPECT_EQ(alpha(0, disc.height / 2), 255) << "the disc reaches the middle of each edge";
  auto sprite = std::make_shared<Texture>();
  // `round` stays true here, so the check shows that the sprite takes precedence over the disc.
  img->sprite = sprite;
  h.Step();
  EXPECT_EQ(QuadAt(list(), 0)->texture, sprite.get());
  img->sprite = nullptr;
  // With neither a sprite nor `round` the quad carries no texture at all.
  img->round = false;
  h.Step();
  EXPECT_EQ(QuadAt(list(), 0)->texture, nullptr);
}

TEST(ButtonTest, StateShowsOnItsImageAndCodeWritesStayVisible) {
  Harness h;
  Canvas& canvas = uitest::MakeCanvas(h);
  Button& b = uitest::MakeButton(h, canvas, "Btn", {0, 0});
  auto pressedSprite = std::make_shared<Texture>();
  auto ownSprite = std::make_shared<Texture>();
  b.image()->sprite = ownSprite;
  b.image()->color = Color(1, 0.5f, 1, 1);
  b.pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
  b.pressedSprite = pressedSprite;
  auto list = [&]() -> const UiDrawList& { return h.world().Subsystem<UiSystem>()->drawList(); };

  Pointer(h, {960, 540}, true);
  const UiQuadCommand* q = QuadAt(list(), 0);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->color, Color(0.5f, 0.25f, 0.5f, 1));  // image colour times the pressed tint
  EXPECT_EQ(q->texture, ownSprite.get());            // colour tint keeps the sprite
  // The button is still held, so the next frame draws the same pressed state in the other
  // transition mode: the pressed sprite appears and the image's colour comes through untinted.
  b.transition = ButtonTransition::SpriteSwap;
  h.Step();
  EXPECT_EQ(QuadAt(list(), 0)->texture, pressedSprite.get());
  EXPECT_EQ(QuadAt(list(), 0)->color, Color(1, 0.5f, 1, 1));
  // The button is released away from the widget. The image's own sprite must show again, so the
  // swap has not replaced it for good.
  Pointer(h, {10, 10}, false);
  EXPECT_EQ(QuadAt(list(), 0)->texture, ownSprite.get());
  // The draw list is what the renderer reads when it is installed.
  if (UiDrawSink* sink = h.world().Subsystem<UiDrawSink>()) {
    // Addresses are compared, not contents: the sink must refer to the UI system's own list rather
    // than to a copy that could fall behind.
    EXPECT_EQ(&sink->list, &list());
  }
}

TEST(DrawListTest, WidgetsAreDrawnInHierarchyOrderAtCanvasScale) {
  Harness h;
  Canvas& canvas = uitest::MakeCanvas(h, 960, 540);      // scale 0.5
  canvas.object().Add<Image>()->color = Color::Black();  // a backdrop on the canvas itself
  SceneObject& bar = uitest::MakeElement(h, canvas, "Bar", {0, 0}, {400, 40});
  bar.Add<Image>()->SetFillAmount(0.3f);
  // The label is a child of the bar, so it is drawn right after the bar and before the bar's later
  // sibling, Scroll.
  SceneObject& label =
      uitest::MakeElement(h, *bar.Get<RectPlacement>(), "Label", {0, 0}, {400, 40});
  label.Add<Text>()->text = "30 %";
  label.Get<Text>()->fontSize = 40;
  SceneObject& scroll = uitest::MakeElement(h, canvas, "Scroll", {0, 100}, {200, 200});
  RawImage* raw = scroll.Add<RawImage>();
  raw->uvRect = UiRect{2.5f, -1, 1, 1};  // scrolled past the texture's edge: repeats
  scroll.transform().SetLocalEulerAngles({0, 0, 50});
  scroll.Add<Image>()->SetEnabled(false);  // disabled: not drawn
  h.Step();
  const UiDrawList& list = h.world().Subsystem<UiSystem>()->drawList();
  // The four are backdrop, bar, label and raw image; the disabled image would make a fifth. The
  // assert guards the indexing below.
  ASSERT_EQ(list.commands.size(), 4u);
  EXPECT_EQ(list.commands[0].quad.rect, (UiRect{0, 0, 960, 540}));
  EXPECT_EQ(list.commands[0].quad.color, Color::Black());
  EXPECT_EQ(list.commands[1].kind, UiDrawCommand::Kind::Quad);
  EXPECT_FLOAT_EQ(list.commands[1].quad.fillAmount, 0.3f);
  // 400 units at scale 0.5 give 200 pixels. The rect keeps its full width although the fill is
  // 0.3, because the fill travels as a separate figure.
  EXPECT_FLOAT_EQ(list.commands[1].quad.rect.width, 200);
  EXPECT_EQ(list.commands[2].kind, UiDrawCommand::Kind::Text);
  EXPECT_EQ(list.commands[2].text.text, "30 %");
  EXPECT_FLOAT_EQ(list.commands[2].text.fontSize, 20);
  EXPECT_EQ(list.commands[3].quad.uv, (UiRect{2.5f, -1, 1, 1}));
  EXPECT_NEAR(list.commands[3].quad.rotationDegrees, 50, 1e-3);
}

// --- Entry points wired from content fields ---

struct Target : Component {
  static constexpr const char* kTypeName = "TestTarget";
  std::vector<std::string> calls;
  static void Describe(TypeBuilder<Target>& b) {
    // Content names an entry by type and entry name, as in "TestTarget.Took". The handlers log
    // what they receive, so a test can compare calls and their order.
    b.Entry("Took", EntryArgKind::Int,
            [](Target& t, const EntryArgs& a) {
              t.calls.push_back("int " + std::to_string(a.AsInt()) +
                                (a.SenderAs<Button>() ? " from button" : ""));
            })
        .Entry("Level", EntryArgKind::None,
               [](Target& t, const EntryArgs& a) {
                 // 999 marks a sender that is not a slider. Logging both the passed value and the
                 // slider's own shows that the new value is already stored when the entry runs.
                 Slider* s = a.SenderAs<Slider>();
                 t.calls.push_back("level " + std::to_string(static_cast<int>(a.value)) + " " +
                                   std::to_string(static_cast<int>(s ? s->value() : 999)));
               })
        .Entry("TakesInt", EntryArgKind::Int, [](Target&, const EntryArgs&) {});
  }
};

TEST(EntryPointTest, WidgetEventsCallRegisteredEntriesWithSenderAndArgument) {
  Harness h;
  h.engine().registry().RegisterComponent<Target>();
  SceneObject& to = h.world().CreateObject("T");
  Target* t = to.Add<Target>();
  Button* b = h.world().CreateObject("B").Add<Button>();
  b->onClick = {EventTarget{&to, "TestTarget.Took", "-1"},
                EventTarget{&to, "TestTarget.Took", "2"}};
  Slider* s = h.world().CreateObject("S").Add<Slider>();
  s->SetRange(-80, 0);
  // Wired after SetRange, so a value change made by setting the range would not be logged.
  s->onValueChanged = {EventTarget{&to, "TestTarget.Level", ""}};
  EXPECT_EQ(b->CheckFields(), "");
  EXPECT_EQ(s->CheckFields(), "");
  // The handler is called directly, so no canvas, pointer position or frame is needed.
  b->OnPointerClick(PointerEvent{});
  s->SetValue(-10);
  // Repeating the value must not call the entry again, so one "level" line is expected.
  s->SetValue(-10);
  EXPECT_EQ(t->calls,
            (std::vector<std::string>{"int -1 from button", "int 2 from button", "level -10 -10"}));
}

TEST(EntryPointTest, LoadCheckNamesTheFieldTheTargetAndWhatIsWrong) {
  Harness h;
  h.engine().registry().RegisterComponent<Target>();
  SceneObject& to = h.world().CreateObject("T");
  to.Add<Target>();
  SceneObject& bare = h.world().CreateObject("Bare");
  struct Case {
    EventTarget target;
    std::string expect;
  };
  const Case cases[] = {
      {EventTarget{&to, "TestTarget.Nope", ""},
       "onClick: [1] entry: unknown entry point \"TestTarget.Nope\""},
      {EventTarget{nullptr, "TestTarget.TakesInt", "1"}, "onClick: [1] target: no target object"},
      {EventTarget{&to, "TestTarget.TakesInt", "x"},
       "onClick: [1] argument: \"TestTarget.TakesInt\" takes an integer"},
      {EventTarget{&to, "", ""}, "onClick: [1] entry: expected"},
      {EventTarget{&bare, "TestTarget.TakesInt", "1"},
       "onClick: [1] target: object \"Bare\" has no TestTarget"},
  };
  for (const Case& c : cases) {
    // A valid target comes first, so the check has to pass over it and report index 1, counted
    // from zero.
    std::vector<EventTarget> list{EventTarget{&to, "TestTarget.TakesInt", "3"}, c.target};
    std::string msg = CheckEventTargets(h.world(), list, "onClick");
    // rfind from position 0 returns 0 only if the message starts with the expected text; what
    // follows it is left open.
    EXPECT_EQ(msg.rfind(c.expect, 0), 0u) << msg;
  }
}

}  // namespace
}  // namespace tinwing
