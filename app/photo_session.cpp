#include "app/photo_session.h"

#include <sys/stat.h>

#include <cmath>
#include <new>
#include <optional>

#include "app/long_path_name.h"
#include "output/rotation.h"
#include "photoinfo/jpeg_extras.h"
#include "photoinfo/read_dsc_info.h"
#include "photoinfo/shooting_info.h"
#include "platform/bmp_file.h"
#include "platform/jpeg_codec.h"
#include "platform/sjis.h"
#include "stamp/stamp_text.h"

namespace tempoink {
namespace {

// Everything a load produces, committed to the document only when the whole
// load has succeeded: a failure at any step leaves the previous photo whole,
// its pixels, record and Exif header together.
struct LoadedPhoto {
  Bitmap bitmap;
  TDscData record;
  std::vector<uint8_t> exifHeader;
  ExifOrientationField orientationField;
  JpegExtras extras;
  ChromaSampling sampling = ChromaSampling::Other;
  std::shared_ptr<JpegImage> jpeg;
  int32_t quality = 100;
  bool stoodUpright = false;
  int shownWidth = 0, shownHeight = 0;
};

}  // namespace

int DocumentState::ShownFromStored() const { return ComposeOrientation(StoodUpright ? StoredOrientation : 1, Turns); }

namespace {}  // namespace

PhotoSession::PhotoSession(AppSettings& s, UiSeam& u, SessionView& v, Clock clock)
    : settings(s), ui(u), view(v), now(std::move(clock)) {
  const TDateTime start = now();
  PickerDate = start;
  PickerTime = start;
}

void PhotoSession::showLoadFailure(const std::string& path) {
  ui.MessageBox(path + msg::kCannotRead, msg::kTitle, MsgButtons::Ok, MsgIcon::Information);
}

bool PhotoSession::LoadPhoto(const std::string& path) {
  view.BeginBusy();
  view.SetCaption(std::string("Tempoink - ") + path);
  doc.IsBmp = HasBmpExtension(path);

  // Reading the file: a BMP into its bitmap, a JPEG up to its header.
  LoadedPhoto next;
  bool readFailed = false;
  try {
    if (doc.IsBmp)
      next.bitmap = LoadBmpFile(path);
    else
      next.jpeg = std::make_shared<JpegImage>(JpegImage::FromFile(path));
  } catch (const std::exception&) {
    readFailed = true;
  }
  view.ClearPicture();
  for (int panel : {0, 1, 3, 5, 7, 9}) view.SetStatusPanel(panel, "");
  if (readFailed) {
    showLoadFailure(path);
    view.EndBusy();
    return false;
  }

  // The rest can only fail on a damaged file or a lack of memory. Picture
  // data that is missing or wrong is a file that cannot be read, never a
  // photo with a grey part to stamp; anything else goes to the general box.
  try {
    next.record = next.jpeg ? ReadDscInfo(path, next.jpeg->Bytes(), &next.exifHeader, &next.orientationField)
                            : ReadDscInfo(path, &next.exifHeader, &next.orientationField);
    next.shownWidth = next.bitmap.Width(), next.shownHeight = next.bitmap.Height();
    if (next.jpeg) {
      const JpegImage& image = *next.jpeg;
      // A photo stored sideways or mirrored, with the Exif Orientation tag
      // saying how to show it, stands upright at once: the view, the stamp's
      // corner, its margins and the print size all apply to the photo as
      // people see it.
      const int tag = next.record.Orientation;
      next.stoodUpright = settings.PhotoOrientation && tag >= 2 && tag <= 8;
      const bool sideways = next.stoodUpright && tag >= 5;
      next.shownWidth = sideways ? image.Height() : image.Width();
      next.shownHeight = sideways ? image.Width() : image.Height();
      // A lossless save without a view needs no pixels: the layout takes
      // the size, and the save decodes only the stamp's blocks.
      if (DecodePixels || !losslessSave()) {
        next.bitmap = image.Decode(1);
        if (next.stoodUpright) OrientUpright(next.bitmap, tag);
      }
      const int64_t raw = static_cast<int64_t>(image.Width()) * image.Height() * 3;
      next.quality = EstimateSourceQuality(raw, static_cast<int64_t>(image.FileSize()), next.record);
      next.extras = CollectJpegExtras(image.Bytes());
      next.sampling = image.Layout().sampling;
    }
  } catch (const JpegError&) {
    showLoadFailure(path);
    view.EndBusy();
    return false;
  } catch (const std::bad_alloc&) {
    ui.ShowError("メモリが不足しています.");
    view.EndBusy();
    return false;
  } catch (const std::exception& e) {
    ui.ShowError(std::string(e.what()) + ".");
    view.EndBusy();
    return false;
  }

  doc.CurrentDscData = std::move(next.record);
  doc.ExifHeader = std::move(next.exifHeader);
  doc.Extras = std::move(next.extras);
  doc.SourceSampling = next.sampling;
  doc.StoredOrientation =
      doc.CurrentDscData.Orientation >= 1 && doc.CurrentDscData.Orientation <= 8 ? doc.CurrentDscData.Orientation : 1;
  doc.OrientationField = next.orientationField;
  doc.StoodUpright = next.stoodUpright;
  doc.Turns = 1;
  doc.Stamp.reset();
  // The stream is kept where a lossless save may come: always beside a view,
  // and for a headless run that saves losslessly.
  doc.SourceJpeg.reset();
  if (next.jpeg && (KeepSourceCopy || losslessSave())) doc.SourceJpeg = std::move(next.jpeg);
  next.jpeg.reset();
  if (KeepSourceCopy) {
    doc.SourceBitmap = std::move(next.bitmap);
    doc.WorkBitmap = doc.SourceBitmap;
  } else {
    doc.SourceBitmap.Clear();
    doc.WorkBitmap = std::move(next.bitmap);
  }
  const int w = next.shownWidth, h = next.shownHeight;
  doc.ShownWidth = w, doc.ShownHeight = h;
  view.SetStatusPanel(3, std::to_string(w) + "x" + std::to_string(h));
  doc.SourceQuality = doc.IsBmp ? 100 : next.quality;
  view.SetStatusPanel(5, std::to_string(doc.SourceQuality));
  doc.ShortSidePixels = w < h ? w : h;
  doc.ServiceFontHeight = ServiceFontHeightFor(doc.ShortSidePixels, settings.FontServiceSize);
  doc.PixelsPerCm = PixelsPerCmFor(doc.ShortSidePixels);
  view.ScrollToStampCorner();
  doc.Loaded = true;
  doc.FileName = path;
  view.RefreshView();
  MakeStampText();
  view.EndBusy();
  return true;
}

bool PhotoSession::losslessSave() const {
  return settings.JpegLossless && settings.JpegQuality >= 0 && settings.JpegQuality <= 3;
}

void PhotoSession::ReloadPhoto() {
  if (!doc.Loaded) return;
  doc.Stamp.reset();
  if (doc.WorkBitmap.empty()) {
    // Not decoded (a lossless save decodes what it needs): only the stamp goes.
    doc.Stamped = false;
    return;
  }
  if (!KeepSourceCopy) {
    // Nothing kept beside the stamp: the file is read again.
    if (doc.Stamped) LoadPhoto(doc.FileName);
    doc.Stamped = false;
    return;
  }
  doc.Stamped = false;
  doc.WorkBitmap = doc.SourceBitmap;
  view.RefreshView();
}

void PhotoSession::OpenSelectedFile() {
  AskSaveStamped();
  settings.FileOpenFolder = FolderPart(OpenDialogFileName);
  Flist.Read(settings.FileOpenFolder);
  LoadPhoto(OpenDialogFileName);
  view.SetPhotoCommandsEnabled(Flist.Count() > 0);
  UpdateNavButtons();
  view.CommentSelChanged();
  comments.Reset(Flist.Items());
  view.CommentListChanged();
  doc.Stamped = false;
}

int PhotoSession::CursorPosition() const { return Flist.IndexOf(NamePart(OpenDialogFileName)); }

void PhotoSession::UpdateNavButtons() {
  const int i = CursorPosition(), n = Flist.Count();
  const bool first = i == 0, last = i + 1 == n;
  view.SetNavButtons(!first, !first, !last, !last);
}

void PhotoSession::MoveToIndex(int k) {
  AskSaveStamped();
  OpenDialogFileName = settings.FileOpenFolder + Flist[k];
  LoadPhoto(OpenDialogFileName);
  doc.Stamped = false;
}

void PhotoSession::GoBack(int tag) {
  const int n = Flist.Count();
  if (n <= 1) return;
  const int i = CursorPosition();
  switch (tag) {
    case 0:
      if (i > 0) MoveToIndex(0);
      break;
    case 1:
      if (i > 0) MoveToIndex(i - 1);
      break;
    case 2:
      if (i < n - 1) MoveToIndex(i + 1);
      break;
    case 3:
      if (i < n - 1) MoveToIndex(n - 1);
      break;
    default:
      break;
  }
  UpdateNavButtons();
}

void PhotoSession::AskSaveStamped() {
  if (doc.Stamped &&
      ui.MessageBox(msg::kSaveStamped, msg::kTitle, MsgButtons::YesNo, MsgIcon::Information) == MsgAnswer::Yes)
    SaveAs();
  view.RepaintPicture();
}

TDateTime PhotoSession::GetStampDateTime() {
  std::string kindText, label;
  ShootingInfoText.clear();
  if (doc.Loaded) {
    kindText = doc.CurrentDscData.KindText;
    ShootingInfoText = BuildShootingInfo(doc.CurrentDscData);
  }
  TDateTime moment = 0;
  switch (settings.DateTimeWhen) {
    case 1:
      if (doc.Loaded) {
        moment = FileDosDateTime(doc.FileName).value_or(0);
        label = "ﾌｧｲﾙ時刻";
      }
      break;
    case 2:
      if (doc.Loaded) {
        moment = doc.CurrentDscData.ShotDate;
        label = kindText.find("ND") != std::string::npos ? "ﾌｧｲﾙ時刻" : "埋込時刻";
      }
      break;
    case 3: {
      // The date of the date picker and the time of day of the time picker.
      const double day = std::trunc(PickerDate);
      const double time = std::fabs(PickerTime - std::trunc(PickerTime));
      moment = day < 0 ? day - time : day + time;
      label = "指定時刻";
      break;
    }
    default:
      moment = now();
      label = "現在時刻";
      break;
  }
  view.SetStatusPanel(0, label);
  view.SetStatusPanel(7, kindText);
  view.SetStatusPanel(9, SjisToUtf8(ShootingInfoText));
  doc.StampDate = moment;
  return moment;
}

void PhotoSession::MakeStampText() {
  const TDateTime moment = GetStampDateTime();
  StampText = ComposeStampText(settings.DateTimeDateFormat, settings.DateTimeTimeFormat, settings.DateTimeSecond,
                               moment, TimePattern);
  view.SetStatusPanel(1, StampText);
}

}  // namespace tempoink
