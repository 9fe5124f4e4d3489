#include "stamp/stamp_face.h"

#include <QFontDatabase>
#include <QRawFont>
#include <QSet>
#include <map>
#include <mutex>
#include <optional>

#include "platform/font_match.h"
#include "stamp/stamp_draw.h"

namespace tempoink {
namespace {

// Looking faces up asks the font configuration, which takes a while: each
// answer is kept for the rest of the run (stamping shares it across
// threads).
std::mutex g_facesLock;
std::map<std::string, bool> g_installed;
std::optional<std::optional<MatchedFace>> g_substitute;

// The substitute's family by a name Qt knows it under.
std::string qtFamilyOf(const MatchedFace& face) {
  for (const std::string& name : face.families)
    if (QFontDatabase::hasFamily(QString::fromStdString(name))) return name;
  return face.families.front();
}

}  // namespace

bool StampFaceInstalled(const std::string& family) {
  const std::lock_guard<std::mutex> lock(g_facesLock);
  const auto known = g_installed.find(family);
  if (known != g_installed.end()) return known->second;
  const bool installed = FontFamilyInstalled(family);
  g_installed.emplace(family, installed);
  return installed;
}

StampFont DrawnStampFont(const StampFont& configured) {
  if (StampFaceInstalled(configured.Name)) return configured;
  std::optional<MatchedFace> substitute;
  {
    const std::lock_guard<std::mutex> lock(g_facesLock);
    if (!g_substitute) g_substitute = MatchFontPattern(kSubstituteFacePattern);
    substitute = *g_substitute;
  }
  if (!substitute) return configured;
  StampFont drawn = configured;
  drawn.Name = qtFamilyOf(*substitute);
  drawn.Charset = substitute->japanese ? kShiftJisCharset : 0;
  drawn.Style |= kStyleBold;
  return drawn;
}

std::string MissingGlyphs(const StampFont& font, const std::string& text) {
  // The face Qt draws the font's common characters in: the first of the
  // faces it would fall back through.
  StampFont sized = font;
  sized.Height = 0;
  sized.Size = 12;
  const QRawFont face = QRawFont::fromFont(MakeQFont(sized));
  QString missing;
  QSet<char32_t> seen;
  for (const char32_t c : QString::fromStdString(text).toUcs4()) {
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_Control || category == QChar::Other_Format || seen.contains(c)) continue;
    seen.insert(c);
    if (!face.isValid() || !face.supportsCharacter(c)) missing += QString::fromUcs4(&c, 1);
  }
  return missing.toStdString();
}

}  // namespace tempoink
