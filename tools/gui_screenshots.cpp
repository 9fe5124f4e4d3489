// Renders each window of the program to a PNG file, for looking at the
// layout: gui_screenshots PHOTO OUTPUT_FOLDER (not a test; nothing asserted).
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <cstdlib>
#include <iostream>

#include "gui/desktop_setup.h"
#include "gui/main_form.h"
#include "gui/option_dlg.h"
#include "gui/pair_list_form.h"
#include "gui/qt_ui.h"
#include "gui/readme_form.h"
#include "photoinfo/exif_dates.h"

using namespace tempoink;

// Takes exactly two arguments, the photo and the output folder, and returns 2 with a usage line on
// any other count; each PNG goes into that folder under a fixed name.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: gui_screenshots PHOTO OUTPUT_FOLDER\n";
    return 2;
  }
  // The last argument 0 keeps a platform the caller's environment already names; this must come
  // before QApplication is constructed, since the platform is picked there.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  SetUpDesktopApplication(app);
  const std::string out = std::string(argv[2]) + "/";
  StreamUi ui(std::cerr);
  MainFormEnv env;
  env.programFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
  env.ui = &ui;
  env.clock = [] { return NowLocal(); };
  env.args = {argv[1]};
  env.lowColourDisplay = [] { return false; };
  TMainForm form(env);
  TOptionDlg options(form.Settings(), form.Session(), ui, &form);
  TPairListForm pairList({&form.Session().Comments(), [&] { return form.Session().Folder().Items(); },
                          [&] { return form.Session().DialogFolder(); }, form.SettingsPath(), &ui});
  TReadMeForm readMe(env.programFolder + "readme.txt", &ui);
  form.SetWindows(nullptr, &options, &pairList, &readMe);
  form.resize(760, 560);
  form.show();
  form.FormActivate();
  form.DspTypeGroup->button(1)->click();
  form.CommentSelGroup->button(2)->click();
  // Every grab comes after processEvents, so the queued results of the clicks and calls before it
  // are painted into the picture.
  QApplication::processEvents();
  form.StampOneBtnClick();
  QApplication::processEvents();
  form.grab().save(QString::fromStdString(out + "main.png"));
  // The clock correction of the format page with the photo's own date.
  const DocumentState& doc = form.Session().Document();
  // The photo's date and zone go to the options dialog, and the shift and zone go into the
  // settings, all before FormShow and show.
  options.SetCurrentPhotoDate(doc.CurrentDscData.ShotDate, ExifShootingZone(doc.ExifHeader));
  form.Settings().DateTimeShift = "-1 2:30";
  form.Settings().DateTimeZone = "+09:00";
  options.FormShow();
  options.show();
  // Saves pages 0 to 4 of the book as options-0.png to options-4.png.
  for (int page = 0; page < 5; ++page) {
    options.OptionBook->setCurrentIndex(page);
    QApplication::processEvents();
    options.grab().save(QString::fromStdString(out + "options-" + std::to_string(page) + ".png"));
  }
  options.OptionBook->setCurrentIndex(0);
  // Page 0 is grabbed again with this text in the shift edit, after UpdateCorrectedDate, as
  // options-0-refused.png.
  options.ShiftEdit->setText("+9:0");
  options.UpdateCorrectedDate();
  QApplication::processEvents();
  options.grab().save(QString::fromStdString(out + "options-0-refused.png"));
  options.FtBtnClick();
  options.OptionBook->setCurrentIndex(1);
  options.ColorGrid->show();
  QApplication::processEvents();
  options.grab().save(QString::fromStdString(out + "options-grid.png"));
  // The style page on its other looks, and the grid for the film look's LEDs.
  options.StampStylePageHide();
  // Looks 1 and 2 become options-1-look1.png and options-1-look2.png; look 0 is set back
  // afterwards, before the comment list is shown.
  for (int look = 1; look <= 2; ++look) {
    options.Style2Book->setCurrentIndex(look);
    QApplication::processEvents();
    options.grab().save(QString::fromStdString(out + "options-1-look" + std::to_string(look) + ".png"));
  }
  options.FilmColorBtnClick();
  QApplication::processEvents();
  options.grab().save(QString::fromStdString(out + "options-grid-film.png"));
  options.StampStylePageHide();
  options.Style2Book->setCurrentIndex(0);
  pairList.show();
  QApplication::processEvents();
  pairList.grab().save(QString::fromStdString(out + "comment-list.png"));
  readMe.show();
  readMe.FormActivate();
  QApplication::processEvents();
  readMe.grab().save(QString::fromStdString(out + "readme.png"));
  // No event loop is run: the program ends once the last window has been saved.
  return 0;
}
