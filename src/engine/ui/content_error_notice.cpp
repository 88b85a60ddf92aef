#include "engine/ui/content_error_notice.h"

#include "engine/engine.h"
#include "engine/ui/ui_system.h"

namespace tinwing {

bool ShowContentErrorAndGoBack(Engine& engine, const std::string& message) {
  if (!engine.RecoverFromContentError()) return false;
  // Shown after going back: the scene change must not take the message with it.
  if (UiSystem* ui = engine.FindSubsystem<UiSystem>())
    ui->ShowMessage("Content error: " + message, kContentErrorSeconds);
  return true;
}

}  // namespace tinwing
