// The desktop program: the application, its five windows, the message loop.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/command_line.h"
#include "gui/main_form.h"
#include "gui/option_dlg.h"
#include "gui/pair_list_form.h"
#include "gui/progress_dlg.h"
#include "gui/qt_ui.h"
#include "gui/readme_form.h"
#include "platform/date_time.h"
#include "stamp/gui_application.h"

namespace {

bool hasDisplay() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool unattended = tempoink::IsUnattended(args);
  if (unattended) {
    // An unattended run that has no photo to stamp ends at once, with or
    // without a display: nobody is there to close a window.
    const std::string problem = tempoink::UnattendedPhotoProblem(args[0]);
    if (!problem.empty()) {
      std::cerr << "tempoink: " << args[0] << ": " << problem << "\n";
      return 1;
    }
  }
  if (!hasDisplay()) {
    if (!unattended) {
      std::cerr << "tempoink: no display found (DISPLAY is not set). Start it on a desktop, or stamp a photo "
                   "unattended with: tempoink PHOTO /A\n";
      return 1;
    }
    // An unattended run needs no screen: messages go to standard error.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    tempoink::QuietQtWarnings();
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tempoink");
  QApplication::setApplicationDisplayName("Tempoink");

  std::unique_ptr<tempoink::UiSeam> ui;
  auto* qtUi = new tempoink::QtUi;
  if (QGuiApplication::platformName() == "offscreen") {
    delete qtUi;
    qtUi = nullptr;
    ui = std::make_unique<tempoink::StreamUi>(std::cerr);
  } else {
    ui.reset(qtUi);
  }

  tempoink::MainFormEnv env;
  env.programFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
  env.ui = ui.get();
  env.clock = [] { return tempoink::NowLocal(); };
  env.args = args;
  env.lowColourDisplay = [] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->depth() == 8;
  };
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    env.screen = {screen->geometry().width(), screen->geometry().height()};
  env.quit = [](int status) { QCoreApplication::exit(status); };

  // Created in this order; destroyed in the reverse one, so the comment list
  // writes its keys before the main window writes the rest.
  auto mainForm = std::make_unique<tempoink::TMainForm>(env);
  mainForm->setAttribute(Qt::WA_QuitOnClose);
  if (qtUi) qtUi->SetOwner(mainForm.get());
  auto progress = std::make_unique<tempoink::TProgressDlg>(mainForm.get());
  tempoink::PhotoSession& session = mainForm->Session();
  auto options = std::make_unique<tempoink::TOptionDlg>(session, *ui, mainForm.get());
  auto pairList = std::make_unique<tempoink::TPairListForm>(tempoink::TPairListForm::Env{
      &session.comments, [&session] { return session.Flist.Items(); },
      [&session] { return session.OpenDialogInitialFolder; }, mainForm->SettingsPath(), ui.get()});
  auto readMe = std::make_unique<tempoink::TReadMeForm>(env.programFolder, ui.get());
  mainForm->SetWindows(progress.get(), options.get(), pairList.get(), readMe.get());

  mainForm->show();
  // Offscreen windows may never be activated: run the first activation's
  // work once the loop runs, if it has not run yet.
  QTimer::singleShot(0, mainForm.get(), [&mainForm] { mainForm->FormActivate(); });
  const int status = app.exec();

  readMe.reset();
  pairList->FormDestroy();
  pairList.reset();
  options.reset();
  progress.reset();
  mainForm.reset();
  return status;
}
