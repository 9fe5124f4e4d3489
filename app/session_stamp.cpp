// Stamping the current photo and turning it.
#include "app/messages.h"
#include "app/photo_session.h"
#include "app/photo_stamp.h"
#include "output/rotation.h"
#include "platform/path_text.h"

namespace tempoink {

std::string PhotoSession::CurrentComment() const {
  return ChooseComment(m_settings.CommentSelect, m_settings.CommentComMessage, m_comments,
                       m_folder.IndexOf(NamePart(m_doc.FileName)));
}

bool PhotoSession::StampPhoto() {
  if (!m_doc.Loaded) return false;
  if (correctionRefused()) return false;
  // A photo this program stamped before is stamped again only when the user
  // says so (once for the photo as loaded), or the settings always do.
  if (m_doc.SourceMarked && !m_settings.FileRestamp && !m_restampAgreed) {
    const bool again =
        m_ui.MessageBox(msg::kAlreadyStamped, msg::kTitle, MsgButtons::YesNo, MsgIcon::Information) == MsgAnswer::Yes;
    m_view.RepaintPicture();
    if (!again) return false;
    m_restampAgreed = true;
  }
  // A photo stamped by hand is the first and only one of its run.
  Result<StampComment> comment = PrepareStampComment(CurrentComment(), m_settings, CommentFieldsOf(m_doc, 1));
  if (!comment) {
    show(comment.failure());
    return false;
  }
  if (comment->turn != RotationCommand::None) Turn(comment->turn == RotationCommand::Right);
  m_view.BeginBusy();
  if (m_doc.Stamped) ReloadPhoto();
  StampPlan plan = PlanStamp(m_doc, m_settings, comment->text);
  // A stamp sized for the print leaves the font at that height: the size in
  // points that follows from it is what the settings file keeps at the end
  // of the run, as the program has always remembered a print-size stamp.
  // The face stays the one chosen, whatever face stood in for it.
  KeepStampSize(m_settings.Font, plan.font);
  ApplyStamp(m_doc, std::move(plan));
  m_view.RefreshView();
  m_view.EndBusy();
  if (const std::string note = StampLookNote(m_settings); !note.empty()) m_view.StatusNote(note);
  return true;
}

void PhotoSession::Turn(bool clockwise) {
  LongCommand running(*this);
  m_view.BeginRotation();
  std::string shown = RotationBar(0, 1);
  m_view.RotationProgress(shown);
  // Without a kept copy the working image is the photo as decoded (a turn
  // comes before any stamp), so it is the one turned.
  if (!m_pixels.keepSourceCopy && m_doc.Stamped) ReloadPhoto();
  m_view.ProcessEvents();
  const bool turned = TurnPhoto(m_doc, clockwise, m_pixels.keepSourceCopy, [&](int y, int h) {
    m_view.ProcessEvents();
    // The bar is redrawn only when a cell fills.
    std::string bar = RotationBar(y, h);
    if (bar != shown) m_view.RotationProgress(shown = bar);
  });
  if (!turned) m_ui.ShowMessage(msg::kNoMemoryToRotate);
  m_view.RotationProgress(FullRotationBar());
  m_view.RefreshView();
  showPhotoSize();
  m_view.EndRotation();
}

}  // namespace tempoink
