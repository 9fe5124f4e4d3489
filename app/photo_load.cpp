#include "app/photo_load.h"

#include <algorithm>
#include <new>
#include <optional>

#include "app/messages.h"
#include "output/rotation.h"
#include "output/stamp_mark.h"
#include "photoinfo/exif_dates.h"
#include "photoinfo/heif_photo_info.h"
#include "photoinfo/shooting_info.h"
#include "platform/bmp_file.h"
#include "platform/heif_file.h"
#include "platform/jpeg_stream.h"
#include "platform/source_file.h"

namespace tempoink {
namespace {

// No camera writes a JPEG this large; a larger "file" is refused unread.
constexpr std::size_t kMaxJpegFileSize = std::size_t{1} << 30;
// The largest bitmap allowed, at 32 bits a pixel, with room for headers.
constexpr std::size_t kMaxBmpFileSize = static_cast<std::size_t>(Bitmap::kMaxPixels) * 4 + (1 << 20);

Failure cannotRead(const std::string& path, const std::string& why) {
  return {FailureKind::CannotRead, path + msg::kCannotRead, why};
}

Failure generalError(const std::string& text) { return {FailureKind::Error, text + ".", text}; }

Failure noMemory() { return {FailureKind::Error, "メモリが不足しています.", "not enough memory"}; }

// A HEIF photo is decoded whole, upright by its container: its Exif
// Orientation is reported but never applied, and no lossless save applies.
// Its Exif block, colour profile and XMP go where a JPEG's header and
// segments would.
Result<LoadedPhoto> loadHeif(LoadedPhoto next, HeifImage& heif, std::size_t fileSize) {
  try {
    next.pixels = heif.Decode();
  } catch (const HeifError& e) {
    return cannotRead(next.path, e.what());
  }
  HeifPhotoInfo info = ReadHeifPhotoInfo(heif.Metadata(), next.fileTime);
  next.record = std::move(info.record);
  next.exifHeader = std::move(info.exifHeader);
  next.orientationField = info.orientationField;
  next.extras = std::move(info.extras);
  next.shownWidth = next.pixels.Width(), next.shownHeight = next.pixels.Height();
  const int64_t raw = static_cast<int64_t>(next.shownWidth) * next.shownHeight * 3;
  next.sourceQuality =
      EstimateSourceQuality(raw, static_cast<int64_t>(std::max<std::size_t>(fileSize, 1)), next.record);
  return next;
}

// A JPEG saved in strips: its file opened and its header read, the camera
// data and the segments from the header, the trailer from the picture's
// end on; nothing more read. Nothing when the photo is not one to save in
// strips (or does not open as a JPEG): the whole read then loads it, and
// says why it cannot.
std::optional<Result<LoadedPhoto>> loadForStrips(const std::string& path, const LoadOptions& options) {
  std::shared_ptr<JpegFile> file;
  try {
    file = std::make_shared<JpegFile>(JpegFile::Open(path));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  LoadedPhoto next;
  next.path = path;
  next.format = PhotoFormatOf(path, file->Head());
  if (next.format != PhotoFormat::Jpeg || !file->Snapshot()) return std::nullopt;
  next.snapshot = file->Snapshot();
  next.fileTime = DosDateTimeFromUnix(next.snapshot->mtimeSeconds);
  try {
    try {
      next.record = ReadDscInfoFromHead(file->Head(), file->FileSize(), next.format, next.fileTime, &next.exifHeader,
                                        &next.orientationField);
    } catch (const DscReadError& e) {
      return generalError(path + ": " + e.what());
    }
    const int tag = next.record.Orientation;
    const bool upright = options.standUpright && tag >= 2 && tag <= 8;
    if (!StripsFit(file->Layout(), upright ? tag : 1)) return std::nullopt;
    next.marked = FileHasStampMark(file->Descriptor());
    next.shownWidth = file->Width(), next.shownHeight = file->Height();
    const int64_t raw = static_cast<int64_t>(file->Width()) * file->Height() * 3;
    next.sourceQuality = EstimateSourceQuality(raw, static_cast<int64_t>(file->FileSize()), next.record);
    const std::size_t size = file->FileSize();
    const std::size_t end = JpegPictureEndInFile(file->Descriptor(), size).value_or(size);
    const std::vector<uint8_t> trailer = file->ReadAt(end, size - end);
    if (trailer.size() != size - end) return cannotRead(path, "the file is shorter than it was");
    next.extras = CollectJpegExtras(file->Head(), end, trailer);
    next.sampling = file->Layout().sampling;
  } catch (const JpegError& e) {
    return cannotRead(path, e.what());
  } catch (const std::bad_alloc&) {
    return noMemory();
  } catch (const std::exception& e) {
    return cannotRead(path, e.what());
  }
  next.strips = std::move(file);
  return next;
}

}  // namespace

bool StripsFit(const JpegLayout& layout, int orientation) { return orientation == 1 && CanRecodeInStrips(layout); }

void DecodeStripSource(DocumentState& doc, const PixelUse& use) {
  if (!doc.StripSource) return;
  std::shared_ptr<const JpegFile> file = std::move(doc.StripSource);
  doc.StripSource.reset();
  Bitmap pixels = file->Decode();
  if (use.keepSourceCopy) {
    doc.SourceBitmap = std::move(pixels);
    doc.WorkBitmap = doc.SourceBitmap;
  } else {
    doc.WorkBitmap = std::move(pixels);
  }
}

Result<LoadedPhoto> LoadPhotoFile(const std::string& path, const LoadOptions& options) {
  if (options.inStrips && PhotoFormatOf(path) == PhotoFormat::Jpeg)
    if (std::optional<Result<LoadedPhoto>> opened = loadForStrips(path, options)) return std::move(*opened);
  LoadedPhoto next;
  next.path = path;
  next.format = PhotoFormatOf(path);
  const bool bmp = next.format == PhotoFormat::Bmp;

  // Reading the file: a BMP into its bitmap, a JPEG up to its header, a
  // HEIF photo's container and metadata.
  SourceFile file;
  std::shared_ptr<JpegImage> jpeg;
  std::optional<HeifImage> heif;
  try {
    file = ReadSourceFile(path, bmp ? kMaxBmpFileSize : kMaxJpegFileSize);
    if (!bmp) next.format = PhotoFormatOf(path, file.Bytes());
    if (bmp) {
      next.pixels = DecodeBmp(file.buffer.data(), file.size);
    } else if (next.format == PhotoFormat::Heif) {
      heif = HeifImage::FromBytes(file.Bytes());
      file.buffer = {};  // the reader holds its own copy
    } else {
      jpeg = std::make_shared<JpegImage>(JpegImage::FromBuffer(std::move(file.buffer), file.size));
    }
  } catch (const std::bad_alloc&) {
    return cannotRead(path, "not enough memory");
  } catch (const std::exception& e) {
    return cannotRead(path, e.what());
  }
  next.fileTime = DosDateTimeFromUnix(file.modified);
  next.snapshot = file.snapshot;
  next.marked = jpeg && HasStampMark(jpeg->Bytes());

  // The rest can only fail on a damaged file or a lack of memory. Picture
  // data that is missing or wrong is a file that cannot be read, never a
  // photo with a grey part to stamp; anything else goes to the general box.
  try {
    if (heif) return loadHeif(std::move(next), *heif, file.size);
    try {
      next.record = ReadDscInfoFromBytes(jpeg ? jpeg->Bytes() : file.Bytes(), next.format, next.fileTime,
                                         &next.exifHeader, &next.orientationField);
    } catch (const DscReadError& e) {
      return generalError(path + ": " + e.what());
    }
    next.shownWidth = next.pixels.Width(), next.shownHeight = next.pixels.Height();
    if (jpeg) {
      const JpegImage& image = *jpeg;
      // A photo stored sideways or mirrored, with the Exif Orientation tag
      // saying how to show it, stands upright at once: the view, the stamp's
      // corner, its margins and the print size all apply to the photo as
      // people see it.
      const int tag = next.record.Orientation;
      next.stoodUpright = options.standUpright && tag >= 2 && tag <= 8;
      const bool sideways = next.stoodUpright && tag >= 5;
      next.shownWidth = sideways ? image.Height() : image.Width();
      next.shownHeight = sideways ? image.Width() : image.Height();
      // A lossless save without a view needs no pixels: the layout takes
      // the size, and the save decodes only the stamp's blocks.
      if (options.decodePixels || !options.losslessSave) {
        next.pixels = image.Decode(1);
        if (next.stoodUpright) OrientUpright(next.pixels, tag);
      }
      const int64_t raw = static_cast<int64_t>(image.Width()) * image.Height() * 3;
      next.sourceQuality = EstimateSourceQuality(raw, static_cast<int64_t>(image.FileSize()), next.record);
      next.extras = CollectJpegExtras(image.Bytes());
      next.sampling = image.Layout().sampling;
    }
  } catch (const JpegError& e) {
    return cannotRead(path, e.what());
  } catch (const std::bad_alloc&) {
    return noMemory();
  } catch (const std::exception& e) {
    return generalError(e.what());
  }
  next.jpeg = std::move(jpeg);
  return next;
}

void AdoptPhoto(DocumentState& doc, LoadedPhoto photo, const PixelUse& use, bool losslessSave, int32_t serviceSize) {
  doc.IsBmp = photo.format == PhotoFormat::Bmp;
  doc.IsHeif = photo.format == PhotoFormat::Heif;
  doc.CurrentDscData = std::move(photo.record);
  doc.ExifHeader = std::move(photo.exifHeader);
  doc.Extras = std::move(photo.extras);
  doc.SourceSampling = photo.sampling;
  // A HEIF photo's pixels are stored upright (its Exif tag is only
  // reported).
  const int tag = doc.CurrentDscData.Orientation;
  doc.StoredOrientation = !doc.IsHeif && tag >= 1 && tag <= 8 ? tag : 1;
  doc.OrientationField = photo.orientationField;
  doc.StoodUpright = photo.stoodUpright;
  doc.Turns = 1;
  doc.Stamp.reset();
  doc.FileTime = photo.fileTime;
  doc.SourceTime.reset();
  if (photo.snapshot)
    doc.SourceTime = FileTime{photo.snapshot->mtimeSeconds, static_cast<int32_t>(photo.snapshot->mtimeNanoseconds)};
  doc.ShootingZone = ExifShootingZone(doc.ExifHeader);
  doc.SourceSnapshot = photo.snapshot;
  doc.SourceMarked = photo.marked;
  // The stream is kept where a lossless save may come: always beside a view,
  // and for a run without one that saves losslessly.
  doc.SourceJpeg.reset();
  if (photo.jpeg && (use.keepSourceCopy || losslessSave)) doc.SourceJpeg = std::move(photo.jpeg);
  photo.jpeg.reset();
  doc.StripSource = std::move(photo.strips);
  if (use.keepSourceCopy) {
    doc.SourceBitmap = std::move(photo.pixels);
    doc.WorkBitmap = doc.SourceBitmap;
  } else {
    doc.SourceBitmap.Clear();
    doc.WorkBitmap = std::move(photo.pixels);
  }
  const int w = photo.shownWidth, h = photo.shownHeight;
  doc.ShownWidth = w, doc.ShownHeight = h;
  doc.SourceQuality = doc.IsBmp ? 100 : photo.sourceQuality;
  doc.ShortSidePixels = w < h ? w : h;
  doc.ServiceFontHeight = ServiceFontHeightFor(doc.ShortSidePixels, serviceSize);
  doc.PixelsPerCm = PixelsPerCmFor(doc.ShortSidePixels);
  doc.Loaded = true;
  doc.FileName = photo.path;
}

}  // namespace tempoink
