#pragma once
// A photo being stamped: its path, the pixels as decoded and as stamped, its
// photo information, the sizes stamping derives from it and the stamp's
// text. The desktop program's current photo is one; every photo the
// stamping job works on is one of its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/stamp_moment.h"
#include "output/file_time.h"
#include "photoinfo/dsc_data.h"
#include "photoinfo/jpeg_extras.h"
#include "photoinfo/read_dsc_info.h"
#include "platform/bitmap.h"
#include "platform/file_identity.h"
#include "platform/jpeg_codec.h"
#include "platform/jpeg_stream.h"
#include "stamp/stamp_draw.h"

namespace tempoink {

struct DocumentState {
  bool Loaded = false;
  std::string FileName;  // the last path decoded successfully
  bool Stamped = false;  // WorkBitmap carries a stamp not yet saved
  // The stamp's date and time, its text, and what the status bar shows
  // with it: where the date came from, and the shooting information line
  // (all UTF-8). Made again whenever the stamp text is.
  TDateTime StampDate = 0;
  std::string StampText;
  std::string StampLabel;
  std::string ShootingInfoText;
  // The moment as it was chosen (where it came from, the camera's date
  // before the correction, whether it has a time) and the correction it was
  // made with, which a save writes into the Exif dates when asked.
  StampMoment Moment;
  DateCorrection Correction;
  bool IsBmp = false;  // the last path given to the loader ends in ".BMP"
  // The photo is a HEIF or AVIF one: saved as JPEG (or BMP) beside it,
  // never over it, and never losslessly.
  bool IsHeif = false;
  int32_t SourceQuality = 0;
  int32_t ShortSidePixels = 480;
  int32_t ServiceFontHeight = 0;
  int32_t PixelsPerCm = 0;
  TDscData CurrentDscData;
  // The file's last-write time as its one read found it (a DOS date-time).
  std::optional<TDateTime> FileTime;
  // The same time to the nanosecond, which a save may give its output; and
  // the zone the photo says its shooting date was taken in
  // (OffsetTimeOriginal).
  std::optional<tempoink::FileTime> SourceTime;
  std::optional<int> ShootingZone;
  // The file as it was read (a save over it checks that it is still that
  // file), and whether it carried the program's mark then.
  std::optional<FileSnapshot> SourceSnapshot;
  bool SourceMarked = false;
  // The source's Exif header: SOI, the segments before its Exif segment
  // that a save carries, and the Exif segment, wherever it stands; read with
  // CurrentDscData (so it always belongs to the current photo). Empty
  // without an Exif segment.
  std::vector<uint8_t> ExifHeader;
  // The source's other APPn segments and its trailer, carried into JPEG
  // output (from a JPEG source only), and its chroma sampling.
  JpegExtras Extras;
  ChromaSampling SourceSampling = ChromaSampling::Other;
  Bitmap SourceBitmap;  // as decoded, never stamped
  Bitmap WorkBitmap;    // as shown, stamped and saved

  // The photo's JPEG stream as it was read, when a lossless save may need
  // it: its coefficients come from here, never from the file again.
  std::shared_ptr<const JpegImage> SourceJpeg;
  // The photo's file held open, its pixels not decoded, when the usual save
  // codes it a strip at a time straight from the file (a run without a
  // view). Anything that needs the whole picture decodes it from here.
  std::shared_ptr<const JpegFile> StripSource;
  // The Exif Orientation value of the source (1 without the tag) and where it
  // lies in ExifHeader; whether the photo was stood upright by it at loading;
  // and the turns made since (an orientation value: 6 clockwise, 8 the other
  // way, composed).
  int StoredOrientation = 1;
  ExifOrientationField OrientationField;
  bool StoodUpright = false;
  int Turns = 1;
  // The size of the picture as shown (also when its pixels were not decoded).
  int ShownWidth = 0, ShownHeight = 0;
  // The stamp as drawn on the shown picture, to draw it again elsewhere.
  std::optional<StampPlan> Stamp;

  // How the shown picture stands to the stored pixels (an orientation value).
  int ShownFromStored() const;
};

// ShortSidePixels * serviceSize / 180: the pixel height of serviceSize / 2
// millimetres on a print whose short side is 90 mm.
inline int32_t ServiceFontHeightFor(int32_t shortSide, int32_t serviceSize) {
  return static_cast<int32_t>(static_cast<int64_t>(shortSide) * serviceSize / 180);
}
inline int32_t PixelsPerCmFor(int32_t shortSide) { return shortSide * 10 / 90; }

}  // namespace tempoink
