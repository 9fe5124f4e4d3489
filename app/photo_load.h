#pragma once
// Loading a photo: the first step of the stamping job. The file is read with
// one open; the decoder, the camera-data reader and the file's date all work
// from that read. Nothing is kept unless the whole load succeeds.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/document_state.h"
#include "app/failure.h"
#include "photoinfo/jpeg_extras.h"
#include "photoinfo/photo_format.h"
#include "platform/file_identity.h"

namespace tempoink {

struct LoadOptions {
  // Turn a photo upright by its Exif Orientation tag ([Photo] Orientation).
  bool standUpright = true;
  // Decode the pixels. Without them (a run with no view, saving losslessly)
  // the save decodes only the blocks under the stamp.
  bool decodePixels = true;
  // The photo is to be saved losslessly: without pixels, its stream is all
  // the save needs.
  bool losslessSave = false;
  // The photo is to be saved as a JPEG the usual way by a run without a
  // view: a photo the save can code a strip at a time straight from its
  // file is only opened, its header and trailer read, its pixels left.
  bool inStrips = false;
};

// Everything one load produces.
struct LoadedPhoto {
  std::string path;
  PhotoFormat format = PhotoFormat::Jpeg;
  TDscData record;
  std::vector<uint8_t> exifHeader;
  ExifOrientationField orientationField;
  JpegExtras extras;  // a JPEG's other APPn segments and its trailer
  ChromaSampling sampling = ChromaSampling::Other;
  std::shared_ptr<const JpegImage> jpeg;   // a JPEG's stream as read
  std::shared_ptr<const JpegFile> strips;  // or its file held open, for a save in strips
  Bitmap pixels;                           // as shown (stood upright); empty when not decoded
  int32_t sourceQuality = 100;
  bool stoodUpright = false;
  int shownWidth = 0, shownHeight = 0;
  std::optional<TDateTime> fileTime;  // the file's last-write time (DOS date-time)
  // The file as the read found it, and whether it carries the program's
  // mark (it was stamped here before).
  std::optional<FileSnapshot> snapshot;
  bool marked = false;
};

// Loads the photo at path. A file that cannot be read as its extension says
// (or whose picture data is damaged) fails as CannotRead with the reader's
// own words; anything else that stops it (no memory, an Exif segment past
// the end of the file) as Error, whose text is the general error box's.
Result<LoadedPhoto> LoadPhotoFile(const std::string& path, const LoadOptions& options);

// How much of a loaded photo a document keeps.
struct PixelUse {
  // Keep the photo as decoded beside the stamped one, so a stamp can be
  // thrown away at once (the desktop program). A run that stamps each photo
  // once needs half the memory without it.
  bool keepSourceCopy = true;
  // Whether pixels are decoded for a photo that will be saved losslessly.
  bool decodePixels = true;
};

// Makes the loaded photo the document's: its pixels, record, header, other
// segments, trailer, sampling and sizes together. `Stamped` and the stamp
// text are left as they are. `serviceSize` is Font.ServiceSize.
void AdoptPhoto(DocumentState& doc, LoadedPhoto photo, const PixelUse& use, bool losslessSave, int32_t serviceSize);

// Whether a JPEG of this layout, shown as `orientation` says (its Exif tag
// where it is stood upright by it, else 1), can be saved in strips: one
// sequential scan of grey or three-component colour, shown as stored.
bool StripsFit(const JpegLayout& layout, int orientation);

// A document whose photo waits in its file for a save in strips (and has
// no pixels yet) decoded whole after all, for what needs its pixels (a
// turn): its working picture, as loading without strips would have made it.
void DecodeStripSource(DocumentState& doc, const PixelUse& use);

}  // namespace tempoink
