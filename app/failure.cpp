/*
 * Shows a failure in the form its kind calls for: Error as an error, NoMemoryToTurn as a plain
 * message, and any other kind as an information box with its detail.
 */
#include "app/failure.h"

#include "app/messages.h"
#include "platform/ui_seam.h"

namespace tempoink {

void ShowFailure(UiSeam& ui, const Failure& failure) {
  switch (failure.kind) {
    case FailureKind::Error:
      ui.ShowError(failure.text);
      break;
    case FailureKind::NoMemoryToTurn:
      ui.ShowMessage(failure.text);
      break;
    default:
      ui.MessageBox(failure.text, msg::kTitle, MsgButtons::Ok, MsgIcon::Information, failure.detail);
      break;
  }
}

}  // namespace tempoink
