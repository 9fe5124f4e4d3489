#include "platform/sjis.h"

#include <iconv.h>

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <cerrno>
#include <stdexcept>

namespace tempoink {
namespace {

// Converts with one iconv descriptor; an unconvertible input sequence is
// replaced by `replacement` and `skip` input bytes are passed over.
std::string convert(const char* to, const char* from, const std::string& in, const std::string& replacement,
                    bool* lossless) {
  if (lossless) *lossless = true;
  if (in.empty()) return {};
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert ") + from);
  std::string out;
  out.reserve(in.size() * 3 / 2 + 8);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char buffer[1024];
  while (srcLeft > 0) {
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, sizeof buffer - dstLeft);
    if (r != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (a cut-off sequence at the end): replace one byte, or
    // one UTF-8 character, and go on.
    if (lossless) *lossless = false;
    out += replacement;
    std::size_t skip = 1;
    if (std::string(from) == "UTF-8") {
      unsigned char c = static_cast<unsigned char>(*src);
      skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (skip > srcLeft) skip = srcLeft;
    }
    src += skip;
    srcLeft -= skip;
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string SjisToUtf8(const std::string& sjis, bool* lossless) {
  return convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD", lossless);
}

std::string Utf8ToSjis(const std::string& utf8, bool* lossless) {
  return convert("CP932", "UTF-8", utf8, "?", lossless);
}

std::string Utf8ToCp1252(const std::string& utf8, bool* lossless) {
  return convert("CP1252", "UTF-8", utf8, "?", lossless);
}

namespace {

// UTF-8 as text, a U+FEFF at its start kept as the character it is (the
// mark of a file is the file reader's business).
QString fromUtf8(const std::string& bytes) {
  QStringDecoder decode(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  return decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace

bool IsValidUtf8(const std::string& bytes) {
  // A decode that replaced nothing encodes back to the same bytes.
  return fromUtf8(bytes).toUtf8() == QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToValidUtf8(const std::string& bytes) { return fromUtf8(bytes).toStdString(); }

std::string Utf16BeToUtf8(std::span<const uint8_t> text) {
  QStringDecoder decode(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
  QString decoded = decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (const qsizetype end = decoded.indexOf(QChar(u'\0')); end >= 0) decoded.truncate(end);
  // The decoder lets a lone surrogate through, and UTF-8 cannot hold one.
  for (qsizetype i = 0; i < decoded.size(); ++i) {
    if (decoded[i].isHighSurrogate() && i + 1 < decoded.size() && decoded[i + 1].isLowSurrogate())
      ++i;
    else if (decoded[i].isSurrogate())
      decoded[i] = QChar::ReplacementCharacter;
  }
  return decoded.toStdString();
}

std::string CutAtSjisCharacter(const std::string& sjis) {
  std::size_t i = 0;
  while (i < sjis.size()) {
    const auto c = static_cast<unsigned char>(sjis[i]);
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (!lead) {
      ++i;
    } else if (i + 1 < sjis.size()) {
      i += 2;
    } else {
      return sjis.substr(0, i);
    }
  }
  return sjis;
}

std::string FileNameForDisplay(const std::string& name) { return IsValidUtf8(name) ? name : SjisToUtf8(name); }

}  // namespace tempoink
