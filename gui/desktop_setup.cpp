#include "gui/desktop_setup.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTranslator>
#include <initializer_list>

namespace tempoink {
namespace {

QString firstInstalled(std::initializer_list<const char*> preferred) {
  for (const char* name : preferred)
    if (const std::optional<QString> family = InstalledFamily(QString::fromUtf8(name))) return *family;
  for (const QString& f : QFontDatabase::families())
    if (QFontDatabase::writingSystems(f).contains(QFontDatabase::Japanese)) return f;
  return QApplication::font().family();
}

QString uiFamily() {
  // In order of closeness to the layout's face: proportional gothics first.
  static const QString family = firstInstalled({"IPAPGothic", "IPAexGothic", "VL PGothic", "TakaoPGothic",
                                                "Noto Sans CJK JP", "Source Han Sans JP", "IPAGothic"});
  return family;
}

QString fixedFamily() {
  static const QString family = [] {
    for (const char* name : {"IPAGothic", "TakaoGothic", "VL Gothic", "Noto Sans Mono CJK JP"})
      if (const std::optional<QString> f = InstalledFamily(QString::fromUtf8(name))) return *f;
    return uiFamily();
  }();
  return family;
}

// The windows' pixel positions were made for 13-pixel check marks and radio
// marks with 4 pixels before their texts, for group frames whose caption
// sits on the frame's top line, and for flat buttons that show where the
// keyboard is; the desktop's style keeps all else.
class LayoutMetricsStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    switch (metric) {
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight:
      case PM_IndicatorWidth:
      case PM_IndicatorHeight:
        return 13;
      case PM_RadioButtonLabelSpacing:
      case PM_CheckBoxLabelSpacing:
        return 4;
      default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control == CC_GroupBox && box && !(box->subControls & SC_GroupBoxCheckBox)) {
      drawGroupFrame(*box, painter);
      return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    QProxyStyle::drawControl(element, option, painter, widget);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element == CE_PushButton && button && (button->features & QStyleOptionButton::Flat) &&
        (button->state & State_HasFocus)) {
      // A flat button has no frame to light up: a line around it shows it
      // has the focus.
      painter->save();
      painter->setPen(QPen(option->palette.color(QPalette::Highlight), 1));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
      painter->restore();
    }
  }

 private:
  void drawGroupFrame(const QStyleOptionGroupBox& box, QPainter* painter) const {
    // The caption is drawn over the frame's top line, 8 pixels from its left.
    const QFontMetrics& fm = box.fontMetrics;
    QRect caption;
    if (!box.text.isEmpty()) caption = QRect(6, 0, fm.size(Qt::TextShowMnemonic, box.text).width() + 4, fm.height());
    const int top = caption.isEmpty() ? 0 : fm.height() / 2;
    const QRect frame = box.rect.adjusted(0, top, -2, -2);
    painter->save();
    QRegion clip(box.rect);
    if (!caption.isEmpty()) clip -= caption;
    painter->setClipRegion(clip);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(box.palette.color(QPalette::Light));
    painter->drawRect(frame.translated(1, 1));
    painter->setPen(box.palette.color(QPalette::Window).darker(150));
    painter->drawRect(frame);
    painter->restore();
    if (caption.isEmpty()) return;
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (!styleHint(SH_UnderlineShortcut, &box, nullptr)) flags |= Qt::TextHideMnemonic;
    drawItemText(painter, caption.adjusted(2, 0, 0, 0), flags, box.palette, box.state & State_Enabled, box.text,
                 QPalette::WindowText);
  }
};

}  // namespace

std::optional<QString> InstalledFamily(const QString& name) {
  // fontconfig matches a family against every name of a face, in any letter
  // case and spacing; the GUI library lists each face under one of them.
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.toUtf8().constData()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, nullptr);
  FcFontSet* faces = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (!faces) return std::nullopt;
  const QStringList listed = QFontDatabase::families();
  std::optional<QString> found;
  QString file;
  for (int i = 0; i < faces->nfont && !found; ++i) {
    FcChar8* value = nullptr;
    for (int k = 0; !found && FcPatternGetString(faces->fonts[i], FC_FAMILY, k, &value) == FcResultMatch; ++k) {
      const QString family = QString::fromUtf8(reinterpret_cast<const char*>(value));
      if (listed.contains(family)) found = family;
    }
    if (file.isEmpty() && FcPatternGetString(faces->fonts[i], FC_FILE, 0, &value) == FcResultMatch)
      file = QString::fromUtf8(reinterpret_cast<const char*>(value));
  }
  FcFontSetDestroy(faces);
  if (found || file.isEmpty()) return found;
  const int id = QFontDatabase::addApplicationFont(file);
  const QStringList loaded = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
  if (loaded.isEmpty()) return std::nullopt;
  return loaded.first();
}

QFont UiFont(int pixelSize) {
  QFont f(uiFamily());
  f.setPixelSize(pixelSize);
  return f;
}

QFont FixedUiFont(int pixelSize) {
  QFont f(fixedFamily());
  f.setStyleHint(QFont::TypeWriter);
  f.setPixelSize(pixelSize);
  return f;
}

void SetUpDesktopApplication(QApplication& app) {
  // Only the name: a display name would be appended to every window title.
  QApplication::setApplicationName("Tempoink");
  QApplication::setFont(UiFont(12));
  QApplication::setStyle(new LayoutMetricsStyle);
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  static QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_",
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtTexts);
}

}  // namespace tempoink
