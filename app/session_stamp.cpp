// Stamping one photo and turning it.
#include <new>

#include "app/long_path_name.h"
#include "app/photo_session.h"
#include "output/rotation.h"
#include "stamp/stamp_draw.h"
#include "stamp/stamp_layout.h"

namespace tempoink {

std::string PhotoSession::CurrentComment() const {
  switch (settings.CommentSelect) {
    case 1:
      return settings.CommentComMessage;
    case 2:
      return comments.CommentAt(Flist.IndexOf(NamePart(doc.FileName)));
    default:
      return {};
  }
}

bool PhotoSession::StampOneBtnClick() {
  if (!doc.Loaded) return false;
  std::string comment = CurrentComment();
  StampFont& font = settings.Font;
  if (!CanShowComment(comment, font.Charset)) {
    ui.MessageBox(msg::kCommentFont, msg::kTitle, MsgButtons::Ok, MsgIcon::Information);
    return false;
  }
  switch (TakeRotationCommand(comment)) {
    case RotationCommand::Right:
      RotateBtnClick(true);
      break;
    case RotationCommand::Left:
      RotateBtnClick(false);
      break;
    case RotationCommand::None:
      break;
  }
  view.BeginBusy();
  if (doc.Stamped) ReloadPhoto();
  if (settings.FontSizeSelect == 1) font.SetCharHeight(doc.ServiceFontHeight);

  std::string line = ComposeStampLine(StampText, settings.BasicInfoSfz == 1, ShootingInfoText, font.Charset, comment,
                                      settings.DateTimePosition);
  const TextExtent zero = MeasureText(font, "0");
  if (font.Style & kStyleItalic) line += ItalicPadding(zero.width, MeasureText(font, " ").width);
  const int h0 = zero.height;
  const Margins margins = StampMargins(settings.DateTimeMaginUnit, h0, settings.DateTimeLrChar, settings.DateTimeTbChar,
                                       settings.DateTimeLrMm, settings.DateTimeTbMm, doc.PixelsPerCm);
  const int tw = MeasureText(font, line).width;
  const Point at = StampPosition(settings.DateTimePosition, doc.ShownWidth, doc.ShownHeight, tw, h0, margins);
  StampPlan plan;
  plan.text = line;
  plan.font = font;
  plan.backSlot = settings.FontBackGroundColor;
  plan.aroundSlot = settings.FontAroundColor;
  plan.x = at.x;
  plan.y = at.y;
  plan.style.style2Page = settings.FontStyle2Page;
  plan.style.emboss = settings.FontEmboss;
  plan.style.palette = settings.Palette;
  // Drawn where there are pixels; kept, so a lossless save can draw it again
  // on the blocks it re-encodes.
  if (!doc.WorkBitmap.empty()) DrawStampPlan(plan, doc.WorkBitmap);
  doc.Stamp = std::move(plan);
  view.RefreshView();
  doc.Stamped = true;
  view.EndBusy();
  return true;
}

void PhotoSession::RotateBtnClick(bool clockwise) {
  LongCommand running(*this);
  view.BeginRotation();
  std::string shown = RotationBar(0, 1);
  view.RotationProgress(shown);
  // Without a kept copy the working image is the photo as decoded (a turn
  // comes before any stamp), so it is the one turned.
  if (!KeepSourceCopy && doc.Stamped) ReloadPhoto();
  Bitmap& photo = KeepSourceCopy ? doc.SourceBitmap : doc.WorkBitmap;
  bool turned = photo.empty();  // without pixels, only the record of turns changes
  try {
    const int h = photo.Height();
    view.ProcessEvents();
    if (!photo.empty()) {
      RotateBitmap(photo, clockwise, [&](int y) {
        view.ProcessEvents();
        // The bar is redrawn only when a cell fills.
        std::string bar = RotationBar(y, h);
        if (bar != shown) view.RotationProgress(shown = bar);
      });
      turned = true;
    }
  } catch (const std::bad_alloc&) {
    ui.ShowMessage(msg::kNoMemoryToRotate);
  } catch (const BitmapError&) {
    ui.ShowMessage(msg::kNoMemoryToRotate);
  }
  if (turned) {
    doc.Turns = ComposeOrientation(doc.Turns, clockwise ? 6 : 8);
    std::swap(doc.ShownWidth, doc.ShownHeight);
  }
  view.RotationProgress(FullRotationBar());
  if (KeepSourceCopy) doc.WorkBitmap = doc.SourceBitmap;
  doc.Stamp.reset();
  view.RefreshView();
  view.SetStatusPanel(3, std::to_string(doc.ShownWidth) + "x" + std::to_string(doc.ShownHeight));
  doc.Stamped = false;
  view.EndRotation();
}

}  // namespace tempoink
