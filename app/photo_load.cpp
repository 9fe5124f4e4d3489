#include "app/photo_load.h"

#include <new>

#include "app/messages.h"
#include "output/rotation.h"
#include "output/stamp_mark.h"
#include "photoinfo/shooting_info.h"
#include "platform/bmp_file.h"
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

}  // namespace

Result<LoadedPhoto> LoadPhotoFile(const std::string& path, const LoadOptions& options) {
  LoadedPhoto next;
  next.path = path;
  next.format = PhotoFormatOf(path);
  const bool bmp = next.format == PhotoFormat::Bmp;

  // Reading the file: a BMP into its bitmap, a JPEG up to its header.
  SourceFile file;
  std::shared_ptr<JpegImage> jpeg;
  try {
    file = ReadSourceFile(path, bmp ? kMaxBmpFileSize : kMaxJpegFileSize);
    if (bmp)
      next.pixels = DecodeBmp(file.buffer.data(), file.size);
    else
      jpeg = std::make_shared<JpegImage>(JpegImage::FromBuffer(std::move(file.buffer), file.size));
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
    return Failure{FailureKind::Error, "メモリが不足しています.", "not enough memory"};
  } catch (const std::exception& e) {
    return generalError(e.what());
  }
  next.jpeg = std::move(jpeg);
  return next;
}

void AdoptPhoto(DocumentState& doc, LoadedPhoto photo, const PixelUse& use, bool losslessSave, int32_t serviceSize) {
  doc.IsBmp = photo.format == PhotoFormat::Bmp;
  doc.CurrentDscData = std::move(photo.record);
  doc.ExifHeader = std::move(photo.exifHeader);
  doc.Extras = std::move(photo.extras);
  doc.SourceSampling = photo.sampling;
  doc.StoredOrientation =
      doc.CurrentDscData.Orientation >= 1 && doc.CurrentDscData.Orientation <= 8 ? doc.CurrentDscData.Orientation : 1;
  doc.OrientationField = photo.orientationField;
  doc.StoodUpright = photo.stoodUpright;
  doc.Turns = 1;
  doc.Stamp.reset();
  doc.FileTime = photo.fileTime;
  doc.SourceSnapshot = photo.snapshot;
  doc.SourceMarked = photo.marked;
  // The stream is kept where a lossless save may come: always beside a view,
  // and for a run without one that saves losslessly.
  doc.SourceJpeg.reset();
  if (photo.jpeg && (use.keepSourceCopy || losslessSave)) doc.SourceJpeg = std::move(photo.jpeg);
  photo.jpeg.reset();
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
