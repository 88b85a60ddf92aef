// A button's name tag for content: it marks a button object and holds no behaviour (the
// dispatch goes by the object's own name).
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"

namespace tinwing::game {

class ButtonName : public Component {
 public:
  static constexpr const char* kTypeName = "ButtonName";

  void OnCreate() override;
  void FncBtnName();

  static void Describe(TypeBuilder<ButtonName>& b) {
    b.Entry("FncBtnName", EntryArgKind::None,
            [](ButtonName& n, const EntryArgs&) { n.FncBtnName(); });
  }
};

}  // namespace tinwing::game
