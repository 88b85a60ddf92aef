// UI widgets: the drawn parts (Image, RawImage, Text) and the controls (Button, Slider). Each is a
// component on an object under a Canvas (see ui_canvas.h); its rectangle comes from the object's
// RectPlacement. A widget draws while it is enabled and its object active in the hierarchy.
// Implemented in engine/ui/widgets.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/entry_points.h"
#include "platform/font.h"
#include "platform/math.h"
#include "platform/texture.h"
#include "platform/ui_canvas.h"
#include "platform/ui_events.h"
#include "platform/ui_types.h"

namespace tinwing {

// Common part of the drawn widgets.
class UiGraphic : public Component {
 public:
  static constexpr const char* kTypeName = "UiGraphic";
  Color color = Color::White();  // tint (multiplies the sprite or texture); alpha fades it
  bool raycastTarget = true;     // whether it takes the pointer (and so blocks what is below)

  static void Describe(TypeBuilder<UiGraphic>& b) {
    b.Field<&UiGraphic::color>("color").Field<&UiGraphic::raycastTarget>("raycastTarget");
  }
};

// A sprite (texture) or, without one, a plain colour. A filled image shows the part
// 0..fillAmount of its width from the left, for bars.
class Image : public UiGraphic {
 public:
  static constexpr const char* kTypeName = "Image";
  using DescribedBase = UiGraphic;

  std::shared_ptr<Texture> sprite;  // nullptr: plain colour
  // Without a sprite, draws the disc (an ellipse in a rectangle that is not square) inscribed in
  // its rectangle instead of the whole rectangle. The pointer still hits the whole rectangle.
  bool round = false;

  // Shown fraction of the width from the left, 0..1 (default 1). Values outside are clamped,
  // non-finite ones read 0.
  float fillAmount() const;
  void SetFillAmount(float f);

  static void Describe(TypeBuilder<Image>& b) {
    b.Field<&Image::sprite>("sprite").Field<&Image::round>("round").Field<&Image::fillAmount_>(
        "fillAmount");
  }

 private:
  float fillAmount_ = 1;
};

// A texture drawn through a UV rectangle. A rectangle past 0..1 repeats the texture, so moving
// its x / y scrolls it; the offset may grow without bound.
class RawImage : public UiGraphic {
 public:
  static constexpr const char* kTypeName = "RawImage";
  using DescribedBase = UiGraphic;

  std::shared_ptr<Texture> texture;  // nullptr: plain colour
  UiRect uvRect{0, 0, 1, 1};         // texture units

  static void Describe(TypeBuilder<RawImage>& b) {
    b.Field<&RawImage::texture>("texture").Field<&RawImage::uvRect>("uvRect");
  }
};

// A text label (UTF-8), drawn with a TrueType font.
class Text : public UiGraphic {
 public:
  static constexpr const char* kTypeName = "Text";
  using DescribedBase = UiGraphic;

  Text() {
    color = Color::Black();
    raycastTarget = false;  // labels let the pointer through to what they label
  }

  std::string text;
  std::shared_ptr<Font> font;  // nullptr: the default font
  float fontSize = 24;         // reference pixels (scaled with the canvas)
  TextAlign align = TextAlign::UpperLeft;

  static void Describe(TypeBuilder<Text>& b) {
    b.Field<&Text::text>("text")
        .Field<&Text::font>("font")
        .Field<&Text::fontSize>("fontSize")
        .Field<&Text::align>("align");
  }
};

enum class ButtonTransition { None, ColorTint, SpriteSwap };
template <>
struct EnumNames<ButtonTransition> {
  static constexpr const char* names[] = {"None", "ColorTint", "SpriteSwap", nullptr};
};

// What a button shows now.
enum class ButtonState { Normal, Highlighted, Pressed, Selected, Disabled };

// A clickable element. Its state follows the pointer: highlighted while a pointer is over it,
// pressed while a pointer that went down on it is held over it, selected after a click until a
// press lands elsewhere, disabled while not interactable. The state shows on the target image:
// with ColorTint the state colour multiplies the image's own colour; with SpriteSwap the state's
// sprite replaces the image's sprite (normal and missing state sprites show the image's own).
// Writing the image's colour or sprite from code keeps working under both transitions.
// A button that is not interactable sends no pointer events to any component of its object.
class Button : public Component, public PointerHandler {
 public:
  static constexpr const char* kTypeName = "Button";

  bool interactable = true;
  ButtonTransition transition = ButtonTransition::ColorTint;
  Ref<Image> targetGraphic;  // unset: the Image on the button's own object

  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor = Color::White();
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  std::shared_ptr<Texture> highlightedSprite;
  std::shared_ptr<Texture> pressedSprite;
  std::shared_ptr<Texture> selectedSprite;
  std::shared_ptr<Texture> disabledSprite;

  // Called on click, in order, after the code listeners.
  std::vector<EventTarget> onClick;

  // Code listeners, called on each click (before the content's targets). Returns an id for
  // RemoveClickListener.
  int AddClickListener(std::function<void()> listener);
  void RemoveClickListener(int id);

  // The image the state shows on: targetGraphic, else this object's Image; nullptr when neither.
  Image* image() const;
  ButtonState state() const;
  // The colour and sprite the state shows (the target image's own when the transition does not
  // change them).
  Color stateTint() const;
  const Texture* stateSprite() const;

  // Engine side: the UI subsystem marks the button selected after a click on it.
  void SetSelected(bool s) { selected_ = s; }

  uint32_t pointerEventsHandled() const override;
  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnPointerEnter(const PointerEvent&) override;
  void OnPointerExit(const PointerEvent&) override;
  void OnPointerClick(const PointerEvent&) override;
  void OnDisable() override;
  std::string CheckFields() const override;

  static void Describe(TypeBuilder<Button>& b) {
    b.Field<&Button::interactable>("interactable")
        .Field<&Button::transition>("transition")
        .Field<&Button::targetGraphic>("targetGraphic")
        .Field<&Button::normalColor>("normalColor")
        .Field<&Button::highlightedColor>("highlightedColor")
        .Field<&Button::pressedColor>("pressedColor")
        .Field<&Button::selectedColor>("selectedColor")
        .Field<&Button::disabledColor>("disabledColor")
        .Field<&Button::highlightedSprite>("highlightedSprite")
        .Field<&Button::pressedSprite>("pressedSprite")
        .Field<&Button::selectedSprite>("selectedSprite")
        .Field<&Button::disabledSprite>("disabledSprite")
        .Field<&Button::onClick>("onClick");
  }

 private:
  int hovering_ = 0;          // pointers over the button
  int pressing_ = 0;          // pointers held after going down on it
  bool pressedOver_ = false;  // a pressing pointer is over it
  bool selected_ = false;
  int nextListenerId_ = 1;
  std::vector<std::pair<int, std::function<void()>>> listeners_;
};

// A horizontal slider from minValue (left) to maxValue (right). The value is clamped into the
// range on every set, rounded with wholeNumbers, and listeners hear of it only when it actually
// changes. Dragging or pressing along it sets the value from the pointer. The optional fill and
// handle children follow the value: the fill stretches from the left to the value, the handle
// sits at the value.
class Slider : public Component, public PointerHandler {
 public:
  static constexpr const char* kTypeName = "Slider";

  Ref<RectPlacement> fillRect;    // stretched from the left of its parent to the value
  Ref<RectPlacement> handleRect;  // placed at the value along its parent
  bool interactable = true;
  bool wholeNumbers = false;
  // Called when the value changes, in order, after the code listeners; each gets the slider as
  // sender and the new value.
  std::vector<EventTarget> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  // Sets the range (swapped when given reversed) and clamps the value into it.
  void SetRange(float minValue, float maxValue);
  float value() const { return value_; }
  // Clamps (and rounds with wholeNumbers) `v`; when the result differs from the value, stores it,
  // moves fill and handle and notifies the listeners. A non-finite value is ignored.
  void SetValue(float v);
  // Same without notifying anyone.
  void SetValueWithoutNotify(float v);
  // Value position 0..1 within the range.
  float normalizedValue() const;

  int AddValueListener(std::function<void(float)> listener);
  void RemoveValueListener(int id);

  uint32_t pointerEventsHandled() const override;
  bool dragsAtOnce() const override { return true; }
  void OnPointerDown(const PointerEvent&) override;
  void OnDrag(const PointerEvent&) override;
  void OnCreate() override;
  std::string CheckFields() const override;

  static void Describe(TypeBuilder<Slider>& b) {
    b.Field<&Slider::min_>("minValue")
        .Field<&Slider::max_>("maxValue")
        .Field<&Slider::value_>("value")
        .Field<&Slider::wholeNumbers>("wholeNumbers")
        .Field<&Slider::interactable>("interactable")
        .Field<&Slider::fillRect>("fillRect")
        .Field<&Slider::handleRect>("handleRect")
        .Field<&Slider::onValueChanged>("onValueChanged");
  }

 private:
  float Clamped(float v) const;
  void Store(float v, bool notify);
  void PlaceParts();
  void SetFromPointer(Vec2 position);
  float min_ = 0;
  float max_ = 1;
  float value_ = 0;
  int nextListenerId_ = 1;
  std::vector<std::pair<int, std::function<void(float)>>> listeners_;
};

}  // namespace tinwing
