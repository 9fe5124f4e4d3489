#include "app/gui_application.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace tempoink {

namespace {

// Without a screen Qt warns about things that do not matter here (no runtime
// folder, no size hints); only its critical messages are passed on.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

void QuietQtWarnings() { qInstallMessageHandler(quietHandler); }

void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QuietQtWarnings();
  static int argc = 1;
  static char name[] = "tempoink-cli";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

}  // namespace tempoink
