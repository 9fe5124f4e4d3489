#include "gui/desktop_setup.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QTranslator>

namespace tempoink {
namespace {

QString uiFamily() {
  static const QString family = [] {
    const QStringList installed = QFontDatabase::families();
    // In order of closeness to the layout's face: proportional gothics first.
    for (const char* preferred : {"IPAPGothic", "IPAexGothic", "VL PGothic", "TakaoPGothic", "Noto Sans CJK JP",
                                  "Source Han Sans JP", "IPAGothic"})
      if (installed.contains(preferred)) return QString(preferred);
    for (const QString& f : installed)
      if (QFontDatabase::writingSystems(f).contains(QFontDatabase::Japanese)) return f;
    return QApplication::font().family();
  }();
  return family;
}

// The windows' pixel positions were made for 13-pixel check marks and radio
// marks with 4 pixels before their texts; the desktop's style keeps all else.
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
};

}  // namespace

QFont UiFont(int pixelSize) {
  QFont f(uiFamily());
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
