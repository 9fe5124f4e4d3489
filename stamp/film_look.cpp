#include "stamp/film_look.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "stamp/stamp_draw.h"

namespace tempoink {
namespace {

// The halo lightens the photo around the segments by this much of the LED
// colour at full coverage (of 256).
constexpr int kHaloOpacity = 240;

bool segmentCharacter(QChar c) { return c.isDigit() || c == ' ' || c == ':' || c == '-' || c == '.'; }

QString decode(const std::string& utf8) { return QString::fromStdString(utf8); }

// The seven-segment face at the size whose digits stand as tall as the
// chosen font's: bold, as date backs' segments were; slanted when the chosen
// font is.
QFont segmentFont(const QFont& chosen, const std::string& family) {
  QFont f(QString::fromStdString(family));
  f.setPixelSize(chosen.pixelSize());
  f.setBold(true);
  f.setItalic(chosen.italic());
  f.setKerning(false);
  const double want = QFontMetricsF(chosen).tightBoundingRect("8").height();
  const double have = QFontMetricsF(f).tightBoundingRect("8").height();
  if (want > 0 && have > 0)
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(chosen.pixelSize() * want / have))));
  return f;
}

}  // namespace

bool FaceInstalled(const std::string& family) { return QFontDatabase::hasFamily(QString::fromStdString(family)); }

std::string SevenSegmentFaceNote(const std::string& family) {
  if (FaceInstalled(family)) return {};
  return "7セグメントのフォント「" + family +
         "」が見つかりません。フィルムの日付は選択したフォントで描きます（fonts-dseg をインストールしてください）";
}

std::vector<TextRun> FilmRuns(const std::string& text, const StampFont& font, const FilmLook& look) {
  const QFont chosen = MakeQFont(font);
  const std::size_t begin = std::min(look.segmentBegin, text.size());
  const std::size_t length = std::min(look.segmentLength, text.size() - begin);
  const QString before = decode(text.substr(0, begin));
  const QString segment = decode(text.substr(begin, length));
  const QString after = decode(text.substr(begin + length));

  std::vector<TextRun> runs;
  auto add = [&runs](const QFont& f, QChar c) {
    if (runs.empty() || runs.back().font != f) runs.push_back({f, QString()});
    runs.back().text += c;
  };
  for (QChar c : before) add(chosen, c);
  if (!segment.isEmpty()) {
    const bool installed = FaceInstalled(look.family);
    const QFont segments = installed ? segmentFont(chosen, look.family) : chosen;
    const QFontMetrics sm(segments);
    // A blank is an unlit cell as wide as a digit, as on a date back (the
    // face's own space is narrow); "!" is that cell in DSEG faces.
    const bool unlitCell = installed && sm.inFont(QChar('!'));
    for (QChar c : segment) {
      const bool lit = installed && segmentCharacter(c) && sm.inFont(c);
      add(lit ? segments : chosen, lit && c == ' ' && unlitCell ? QChar('!') : c);
    }
  }
  for (QChar c : after) add(chosen, c);
  return runs;
}

int FilmHaloRadius(int lineHeight) { return std::max(1, lineHeight / 10); }

FilmExtent MeasureFilmText(const std::string& text, const StampFont& font, const FilmLook& look) {
  FilmExtent e;
  for (const TextRun& run : FilmRuns(text, font, look)) e.width += QFontMetrics(run.font).horizontalAdvance(run.text);
  e.height = QFontMetrics(MakeQFont(font)).height();
  return e;
}

QRect FilmInk(const std::string& text, const StampFont& font, const FilmLook& look) {
  const QFontMetrics fm(MakeQFont(font));
  const int radius = FilmHaloRadius(fm.height());
  const TextMask mask = RenderRunsMask(FilmRuns(text, font, look), fm.ascent(), fm.height(), 3 * radius);
  // The halo's three box blurs reach three radii past the glyphs.
  return MaskInk(mask, 3 * radius).translated(1, 1);
}

void DrawFilmStamp(const std::string& text, Bitmap& target, const StampFont& font, int x, int y, const FilmLook& look) {
  if (target.empty()) return;
  target.ConvertTo24();
  const QFontMetrics fm(MakeQFont(font));
  const int radius = FilmHaloRadius(fm.height());
  const TextMask mask = RenderRunsMask(FilmRuns(text, font, look), fm.ascent(), fm.height(), 3 * radius);
  const QColor colour = ToQColor(look.color);
  // The glow first, as light added to the photo; the segments over it.
  ScreenMask(target, BlurredMask(mask, radius), x + 1, y + 1, colour, kHaloOpacity);
  BlendMask(target, mask, x + 1, y + 1, colour);
}

}  // namespace tempoink
