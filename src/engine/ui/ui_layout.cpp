// Canvas scaling and rectangle placement.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/object.h"
#include "platform/ui_canvas.h"
#include "platform/world.h"

namespace tinwing {

float Canvas::scaleFactor() const {
  const Screen& screen = world().screen();
  float refW = referenceResolution.x > 0 ? referenceResolution.x : 1920.0f;
  float refH = referenceResolution.y > 0 ? referenceResolution.y : 1080.0f;
  float w = screen.width() > 0 ? static_cast<float>(screen.width()) : 1.0f;
  float h = screen.height() > 0 ? static_cast<float>(screen.height()) : 1.0f;
  if (fitInside) {
    const float s = std::min(w / refW, h / refH);
    return std::isfinite(s) && s > 0 ? s : 1.0f;
  }
  float match = std::isfinite(matchWidthOrHeight) ? Clamp01(matchWidthOrHeight) : 1.0f;
  // Blend in log space so that halving one side and doubling the other cancels out.
  float logScale = std::log2(w / refW) * (1 - match) + std::log2(h / refH) * match;
  float s = std::exp2(logScale);
  return std::isfinite(s) && s > 0 ? s : 1.0f;
}

UiRect PlaceRect(const RectPlacement& p, const UiRect& parent, float scale) {
  auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  float ax0 = finite(p.anchorMin.x), ay0 = finite(p.anchorMin.y);
  float ax1 = finite(p.anchorMax.x), ay1 = finite(p.anchorMax.y);
  float boxX0 = parent.x + ax0 * parent.width, boxX1 = parent.x + ax1 * parent.width;
  float boxY0 = parent.y + ay0 * parent.height, boxY1 = parent.y + ay1 * parent.height;
  float width = (boxX1 - boxX0) + finite(p.size.x) * scale;
  float height = (boxY1 - boxY0) + finite(p.size.y) * scale;
  float px = finite(p.pivot.x), py = finite(p.pivot.y);
  // The pivot sits at the same fraction of the anchor box, moved by the offset.
  float pivotX = boxX0 + (boxX1 - boxX0) * px + finite(p.offset.x) * scale;
  float pivotY = boxY0 + (boxY1 - boxY0) * py + finite(p.offset.y) * scale;
  return UiRect{pivotX - px * width, pivotY - py * height, width, height};
}

UiRect RectPlacement::ComputePixelRect() {
  // The chain from the canvas down to this element.
  std::vector<Transform*> chain;
  Canvas* canvas = nullptr;
  for (Transform* t = &transform(); t != nullptr; t = t->parent()) {
    if (Canvas* c = t->object().Get<Canvas>()) {
      canvas = c;
      break;
    }
    chain.push_back(t);
  }
  if (canvas == nullptr) return pixelRect_;  // not under a canvas: nothing to place against
  const Screen& screen = world().screen();
  UiRect rect{0, 0, static_cast<float>(screen.width()), static_cast<float>(screen.height())};
  float scale = canvas->scaleFactor();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (RectPlacement* p = (*it)->object().Get<RectPlacement>()) {
      rect = PlaceRect(*p, rect, scale);
      p->SetPixelRect(rect);
    }
  }
  return rect;
}

}  // namespace tinwing
