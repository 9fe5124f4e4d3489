#include "stamp/stamp_layout.h"

#include <QString>

#include "platform/sjis.h"
#include "stamp/stamp_font.h"

namespace tempoink {

namespace {

// Code page 932 writes the text with a byte of its double-byte codes.
bool hasDoubleByteCodes(const std::string& utf8) {
  // A character code page 932 has no code for comes out as "?": the face's
  // own check judges it.
  for (unsigned char c : Utf8ToSjis(utf8))
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF)) return true;
  return false;
}

// The comment as it stands beside the date: without the controls that
// embed, override or isolate bidirectional text (invisible, and able to
// turn the date around: a file name ending in U+202E), and, where it holds
// right-to-left text, isolated (U+2068 ... U+2069), so its direction stays
// its own and the date reads left to right after or before it.
std::string commentBesideDate(const std::string& comment) {
  const QString text = QString::fromStdString(comment);
  QString kept;
  kept.reserve(text.size());
  bool rightToLeft = false;
  for (const QChar c : text) {
    switch (c.direction()) {
      case QChar::DirLRE:
      case QChar::DirRLE:
      case QChar::DirLRO:
      case QChar::DirRLO:
      case QChar::DirPDF:
      case QChar::DirLRI:
      case QChar::DirRLI:
      case QChar::DirFSI:
      case QChar::DirPDI:
        continue;
      case QChar::DirR:
      case QChar::DirAL:
        rightToLeft = true;
        break;
      default:
        break;
    }
    kept += c;
  }
  if (kept.size() == text.size() && !rightToLeft) return comment;
  if (rightToLeft) kept = QChar(0x2068) + kept + QChar(0x2069);
  return kept.toStdString();
}

}  // namespace

bool CanShowComment(const std::string& comment, int charset) {
  if (comment.empty() || charset == kShiftJisCharset || !hasDoubleByteCodes(comment)) return true;
  // Character by character: one that the Western code page writes too
  // ("°", "±", "×") is a Western font's own, as the program has always
  // drawn the shooting line's "±" in a Western font.
  for (std::size_t i = 0; i < comment.size();) {
    const auto lead = static_cast<unsigned char>(comment[i]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::string character = comment.substr(i, length);
    i += length;
    if (!hasDoubleByteCodes(character)) continue;
    bool western = false;
    Utf8ToCp1252(character, &western);
    if (!western) return false;
  }
  return true;
}

RotationCommand TakeRotationCommand(std::string& comment) {
  if (comment.size() < 2 || comment[0] != '%') return RotationCommand::None;
  const RotationCommand command = comment[1] == 'R' ? RotationCommand::Right : RotationCommand::Left;
  comment.erase(0, 2);
  if (!comment.empty() && comment[0] == ',') comment.erase(0, 1);
  return command;
}

StampLine ComposeStampLineParts(const std::string& stampText, bool withShootingInfo, const std::string& shootingInfo,
                                const std::string& typed, StampCorner corner) {
  const std::string comment = commentBesideDate(typed);
  StampLine out;
  std::string& line = out.text;
  line = stampText;
  out.stampTextLength = stampText.size();
  if (withShootingInfo) {
    line += ' ';
    line += shootingInfo;
  }
  if (!comment.empty()) {
    const bool rightCorner = IsRightCorner(corner);
    if (stampText.empty()) {
      line = comment;
    } else if (rightCorner) {
      line = std::string(comment).append("  ").append(line);
      out.stampTextBegin = comment.size() + 2;
    } else {
      line.append("  ").append(comment);
    }
  }
  return out;
}

std::string ComposeStampLine(const std::string& stampText, bool withShootingInfo, const std::string& shootingInfo,
                             const std::string& comment, StampCorner corner) {
  return ComposeStampLineParts(stampText, withShootingInfo, shootingInfo, comment, corner).text;
}

std::string ItalicPadding(int zeroWidth, int blankWidth) {
  int n = blankWidth > 0 ? zeroWidth / blankWidth : 4;
  if (n > 4) n = 4;
  if (n < 0) n = 0;
  return std::string(static_cast<std::size_t>(n) + 1, ' ');
}

Margins StampMargins(int unit, int h0, int lrChar, int tbChar, int lrMm, int tbMm, int pixelsPerCm) {
  switch (unit) {
    case 1:
      return {h0 * lrChar / 2, h0 * tbChar / 2};
    case 2:
      return {lrMm * pixelsPerCm / 10, tbMm * pixelsPerCm / 10};
    default:
      return {h0, h0 / 3};
  }
}

Point StampPosition(StampCorner corner, int width, int height, int textWidth, int h0, Margins m) {
  if (corner == StampCorner::Centre) return {(width - textWidth) / 2, (height - h0) / 2};
  const bool left = IsLeftCorner(corner);
  const bool top = IsTopCorner(corner);
  return {left ? m.mx : width - textWidth - m.mx, top ? m.my : height - h0 - m.my};
}

}  // namespace tempoink
