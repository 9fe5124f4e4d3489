/*
 * Reads a text file by its first bytes, as UTF-8 behind the mark or as code page 932. Text is
 * written in code page 932 when it survives the round trip, and as UTF-8 behind the mark
 * otherwise.
 */
#include "platform/text_encoding.h"

#include "platform/sjis.h"

namespace tempoink {

DecodedText DecodeTextFile(std::string_view bytes) {
  DecodedText out;
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    const std::string body(bytes.substr(kUtf8Bom.size()));
    out.encoding = TextEncoding::Utf8Bom;
    out.clean = IsValidUtf8(body);
    out.text = out.clean ? body : ToValidUtf8(body);
    return out;
  }
  // With no mark, the encoding stays Cp932 and clean is the conversion's lossless flag.
  out.text = SjisToUtf8(std::string(bytes), &out.clean);
  return out;
}

bool FitsCp932(const std::string& utf8) {
  bool lossless = true;
  const std::string sjis = Utf8ToSjis(utf8, &lossless);
  // Both checks are needed, because a character can convert without loss yet read back as a
  // different one.
  return lossless && SjisToUtf8(sjis) == utf8;
}

std::string EncodeText(const std::string& utf8, TextEncoding encoding) {
  if (encoding == TextEncoding::Cp932) return Utf8ToSjis(utf8);
  // What is written as UTF-8 is well-formed UTF-8.
  return std::string(kUtf8Bom) + (IsValidUtf8(utf8) ? utf8 : ToValidUtf8(utf8));
}

TextEncoding EncodingFor(const std::string& utf8) {
  return FitsCp932(utf8) ? TextEncoding::Cp932 : TextEncoding::Utf8Bom;
}

std::string EncodeTextFile(const std::string& utf8) { return EncodeText(utf8, EncodingFor(utf8)); }

}  // namespace tempoink
