/*
 * Keeps one open photo and its folder in step with the view. Opening, by dialog or by path, first
 * offers to save a stamped photo, then reads the folder, loads the photo through a job built from
 * a copy of the settings, and refreshes the status panels, navigation buttons and comment list.
 * Moving within the folder follows the same order. The document, the cursor path and the folder
 * list are the state these methods share, and the stamp text is rebuilt from the clock and the two
 * pickers.
 */
#include "app/photo_session.h"

#include "app/messages.h"
#include "app/photo_stamp.h"
#include "output/rotation.h"
#include "photoinfo/read_dsc_info.h"
#include "platform/path_text.h"

namespace tempoink {

// When the pixels were not stood upright at loading, the stored orientation plays no part and only
// the turns since loading count.
int DocumentState::ShownFromStored() const { return ComposeOrientation(StoodUpright ? StoredOrientation : 1, Turns); }

PhotoSession::PhotoSession(AppSettings& settings, UiSeam& ui, SessionView& view, Clock clock, PixelUse pixels)
    : m_settings(settings), m_ui(ui), m_view(view), m_clock(std::move(clock)), m_pixels(pixels) {
  // Both pickers start at the same reading of the clock, so the date and the time agree.
  const TDateTime start = m_clock();
  m_pickerDate = start;
  m_pickerTime = start;
}

PhotoSession::~PhotoSession() = default;

StampJob PhotoSession::makeJob() const {
  JobContext context;
  // The job gets its own const copies of the settings and comments, so later edits in the session
  // do not reach a job already made.
  context.settings = std::make_shared<const AppSettings>(m_settings);
  context.comments = std::make_shared<const CommentList>(m_comments);
  context.pickerDate = m_pickerDate;
  context.pickerTime = m_pickerTime;
  context.clock = m_clock;
  context.timePattern = m_timePattern;
  context.pixels = m_pixels;
  return StampJob(std::move(context));
}

bool PhotoSession::losslessSave() const { return m_settings.JpegLossless && !IsBmpOutput(m_settings.JpegQuality); }

void PhotoSession::show(const Failure& failure) { ShowFailure(m_ui, failure); }

void PhotoSession::showPhotoSize() {
  m_view.SetStatusPanel(3, std::to_string(m_doc.ShownWidth) + "x" + std::to_string(m_doc.ShownHeight));
}

bool PhotoSession::LoadPhoto(const std::string& path) {
  m_view.BeginBusy();
  m_view.SetCaption(std::string("Tempoink - ") + path);
  // This is set on the current document before loading and stays set even if the load fails.
  m_doc.IsBmp = PhotoFormatOf(path) == PhotoFormat::Bmp;
  Result<DocumentState> loaded = makeJob().Load(path);
  m_view.ClearPicture();
  // These panels are cleared on both paths, so a failed load also blanks them.
  for (int panel : {0, 1, 3, 5, 7, 9}) m_view.SetStatusPanel(panel, "");
  if (!loaded) {
    // The previous photo, if any, stays the current one.
    show(loaded.failure());
    m_view.EndBusy();
    return false;
  }
  // The loader leaves the stamp mark alone: opening and moving clear it.
  const bool stamped = m_doc.Stamped;
  // The loaded state replaces the document wholesale, so the stamp mark has to be put back
  // afterwards.
  m_doc = std::move(*loaded);
  m_doc.Stamped = stamped;
  // A new photo has to be agreed again before it is restamped.
  m_restampAgreed = false;
  showPhotoSize();
  m_view.SetStatusPanel(5, std::to_string(m_doc.SourceQuality));
  m_view.ScrollToStampCorner();
  m_view.RefreshView();
  MakeStampText();
  m_view.EndBusy();
  return true;
}

void PhotoSession::ReloadPhoto() {
  if (!m_doc.Loaded) return;
  // This is read before the stamp is thrown away, because that call may change the pixels.
  const bool hadPixels = !m_doc.WorkBitmap.empty();
  // If this fails and the photo was stamped, the file is read again. Either way the mark ends up
  // cleared.
  if (!ThrowStampAway(m_doc, m_pixels.keepSourceCopy)) {
    // Nothing kept beside the stamp: the file is read again.
    if (m_doc.Stamped) LoadPhoto(m_doc.FileName);
    m_doc.Stamped = false;
    return;
  }
  m_doc.Stamped = false;
  if (hadPixels) m_view.RefreshView();
}

void PhotoSession::OpenByDialog() {
  const std::string remembered = m_cursor;
  FileDialogRequest request;
  request.initialFolder = m_settings.FileOpenFolder;
  request.filter = msg::kOpenFilter;
  request.defaultExt = "jpg";
  m_dialogFolder = request.initialFolder;
  const std::optional<FileDialogResult> chosen = m_ui.OpenFile(request);
  if (!chosen) {
    m_cursor = remembered;
    return;
  }
  m_cursor = chosen->path;
  OpenSelectedFile();
}

void PhotoSession::OpenFile(const std::string& path) {
  m_dialogFolder = FolderPart(path);
  m_cursor = path;
  OpenSelectedFile();
}

void PhotoSession::OpenSelectedFile() {
  // The offer to save comes before the folder and cursor photo are replaced, while the document is
  // still the stamped one.
  AskSaveStamped();
  m_settings.FileOpenFolder = FolderPart(m_cursor);
  m_folder.Read(m_settings.FileOpenFolder);
  LoadPhoto(m_cursor);
  m_view.SetPhotoCommandsEnabled(m_folder.Count() > 0);
  UpdateNavButtons();
  m_view.CommentSelChanged();
  m_comments.Reset(m_folder.Items());
  m_view.CommentListChanged();
  // LoadPhoto keeps the previous stamp mark, so a newly opened photo needs it cleared here.
  m_doc.Stamped = false;
}

int PhotoSession::CursorPosition() const { return m_folder.IndexOf(NamePart(m_cursor)); }

void PhotoSession::UpdateNavButtons() {
  const int i = CursorPosition(), n = m_folder.Count();
  // For a cursor outside the list, i is -1 and neither end matches, so all four buttons are
  // enabled. When n is 0, i + 1 == n makes last true.
  const bool first = i == 0, last = i + 1 == n;
  m_view.SetNavButtons(!first, !first, !last, !last);
}

void PhotoSession::MoveToIndex(int k) {
  AskSaveStamped();
  // The folder list holds bare names, joined here to the folder where it was read.
  m_cursor = m_settings.FileOpenFolder + m_folder[k];
  LoadPhoto(m_cursor);
  m_doc.Stamped = false;
}

// A move needs a folder of more than one photo (else nothing happens); each
// checks its bounds from the cursor's place, which may be outside the list
// (-1), and the buttons follow the new place.
void PhotoSession::MoveToFirst() {
  if (m_folder.Count() <= 1) return;
  if (CursorPosition() > 0) MoveToIndex(0);
  UpdateNavButtons();
}

void PhotoSession::MoveToPrevious() {
  if (m_folder.Count() <= 1) return;
  const int i = CursorPosition();
  if (i > 0) MoveToIndex(i - 1);
  UpdateNavButtons();
}

void PhotoSession::MoveToNext() {
  const int n = m_folder.Count();
  if (n <= 1) return;
  const int i = CursorPosition();
  // With the cursor outside the list (i = -1) and n = 3, this moves to index 0. MoveToLast would
  // go to index 2 instead.
  if (i < n - 1) MoveToIndex(i + 1);
  UpdateNavButtons();
}

void PhotoSession::MoveToLast() {
  const int n = m_folder.Count();
  if (n <= 1) return;
  if (CursorPosition() < n - 1) MoveToIndex(n - 1);
  UpdateNavButtons();
}

void PhotoSession::AskSaveStamped() {
  if (m_doc.Stamped &&
      m_ui.MessageBox(msg::kSaveStamped, msg::kTitle, MsgButtons::YesNo, MsgIcon::Information) == MsgAnswer::Yes)
    SaveAs();
  // The picture is repainted whether or not a save was made.
  m_view.RepaintPicture();
}

void PhotoSession::showStampText() {
  m_view.SetStatusPanel(0, m_doc.StampLabel);
  m_view.SetStatusPanel(7, m_doc.Loaded ? m_doc.CurrentDscData.KindText : std::string());
  m_view.SetStatusPanel(9, m_doc.ShootingInfoText);
  m_view.SetStatusPanel(1, m_doc.StampText);
}

void PhotoSession::MakeStampText() {
  // The clock is read afresh at each call, together with the picker values.
  tempoink::MakeStampText(m_doc, m_settings, {m_clock(), m_pickerDate, m_pickerTime}, m_timePattern);
  showStampText();
}

void PhotoSession::SetPickers(TDateTime date, TDateTime time) {
  m_pickerDate = date;
  m_pickerTime = time;
  MakeStampText();
}

void PhotoSession::ServiceSizeChanged() {
  // Only the height is stored. Nothing here redraws the stamp.
  m_doc.ServiceFontHeight = ServiceFontHeightFor(m_doc.ShortSidePixels, m_settings.FontServiceSize);
}

}  // namespace tempoink
