#pragma once
// HEIF photos (HEIC from phones, AVIF) on libheif. The file is read once;
// its container and metadata are read at once (so a file that is no HEIF
// fails there), the pixels on Decode: the primary image, grids included,
// upright by the container's own rotation, mirroring and crop, any bit
// depth brought to 8 bits, alpha laid onto white, and colour spaces that
// no ICC profile describes converted to sRGB. Errors come back as
// exceptions carrying libheif's own message.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/bitmap.h"
#include "platform/heif_metadata.h"

namespace tempoink {

class HeifError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HeifImage {
 public:
  // Reads the whole file (a regular file of at most kMaxFileSize bytes) and
  // its container. Throws HeifError.
  static HeifImage FromFile(const std::string& path);
  // Copies the bytes and reads the container. Throws HeifError.
  static HeifImage FromBytes(std::span<const uint8_t> bytes);

  // No camera or phone writes a HEIF file this large.
  static constexpr std::size_t kMaxFileSize = std::size_t{1} << 30;

  int Width() const { return m_metadata.width; }
  int Height() const { return m_metadata.height; }
  const HeifMetadata& Metadata() const { return m_metadata; }
  std::size_t FileSize() const;

  // The primary image as 24-bit pixels, upright. Throws HeifError (the
  // coded data is damaged or cut short, or the coding is one libheif has
  // no decoder for). The colour description may also sit in the coded
  // stream alone: the metadata's nclx fields and convertedToSrgb (and its
  // size, should the coded pictures disagree with the declared one) are
  // final once the image is decoded.
  Bitmap Decode();

 private:
  HeifImage() = default;
  static HeifImage fromString(std::string bytes);
  struct Container;
  std::shared_ptr<const Container> m_container;
  HeifMetadata m_metadata;
};

}  // namespace tempoink
