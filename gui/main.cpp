// The desktop program: the application, its five windows, the message loop.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/app_paths.h"
#include "app/command_line.h"
#include "app/gui_application.h"
#include "gui/desktop_setup.h"
#include "gui/main_form.h"
#include "gui/option_dlg.h"
#include "gui/pair_list_form.h"
#include "gui/progress_dlg.h"
#include "gui/qt_ui.h"
#include "gui/readme_form.h"
#include "gui/window_place.h"
#include "platform/date_time.h"
#include "platform/jpeg_codec.h"

namespace {

bool hasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM"); }

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool unattended = tempoink::IsUnattended(args);
  tempoink::WarnIfJpegMemoryHooksInactive(std::cerr);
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
  tempoink::SetUpDesktopApplication(app);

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
  // Beside the program, or in the user's folders for an installed copy.
  const tempoink::AppPaths paths = tempoink::ResolveAppPaths(tempoink::RunningProgramFolder());
  if (paths.installed) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(paths.settingsFile).parent_path(), ignored);
  }
  env.programFolder = paths.programFolder;
  env.settingsFile = paths.settingsFile;
  env.defaultFolder = paths.defaultFolder;
  env.ui = ui.get();
  env.clock = [] { return tempoink::NowLocal(); };
  env.args = args;
  env.lowColourDisplay = [] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->depth() == 8;
  };
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    env.screen = {screen->geometry().width(), screen->geometry().height()};
  env.screenAreas = [] { return tempoink::AvailableScreenAreas(); };
  env.quit = [](int status) { QCoreApplication::exit(status); };
  env.closed = [] { QCoreApplication::quit(); };
  env.note = [](const std::string& text) { std::cerr << "Tempoink: " << text << "\n"; };
  // Only the main window's closing ends the run (the other windows may be
  // hidden by their own buttons, which must not leave a process behind).
  app.setQuitOnLastWindowClosed(false);

  // Created in this order; destroyed in the reverse one, so the comment list
  // writes its keys before the main window writes the rest.
  auto mainForm = std::make_unique<tempoink::TMainForm>(env);
  mainForm->setAttribute(Qt::WA_QuitOnClose);
  if (qtUi) qtUi->SetOwner(mainForm.get());
  auto progress = std::make_unique<tempoink::TProgressDlg>(mainForm.get());
  tempoink::PhotoSession& session = mainForm->Session();
  auto options = std::make_unique<tempoink::TOptionDlg>(mainForm->Settings(), session, *ui, mainForm.get());
  auto pairList = std::make_unique<tempoink::TPairListForm>(
      tempoink::TPairListForm::Env{&session.Comments(), [&session] { return session.Folder().Items(); },
                                   [&session] { return session.DialogFolder(); }, mainForm->SettingsPath(), ui.get()});
  auto readMe = std::make_unique<tempoink::TReadMeForm>(paths.readmeFile, ui.get());
  mainForm->SetWindows(progress.get(), options.get(), pairList.get(), readMe.get());

  mainForm->show();
  // Offscreen windows may never be activated: run the first activation's
  // work once the loop runs, if it has not run yet.
  QTimer::singleShot(0, mainForm.get(), [&mainForm] { mainForm->FormActivate(); });
  const int status = app.exec();

  // The main window writes every setting (the comment list's size first)
  // when it goes, while the comment list still exists; the dialogs it owns
  // go before it.
  readMe.reset();
  options.reset();
  progress.reset();
  mainForm.reset();
  pairList.reset();
  return status;
}
