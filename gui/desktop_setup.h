#pragma once
// What every window of the program shares on a Linux desktop: the
// user-interface font, the GUI library's own texts in Japanese, and the GUI
// library's own file and colour dialogs (which follow that translation on
// every desktop, where a theme's native dialogs would not).

#include <QFont>

class QApplication;

namespace tempoink {

// The Japanese proportional gothic face the windows are laid out for:
// IPAPGothic (made to the metrics of the face the layout assumes), else the
// nearest Japanese face installed. Pixel size as given.
QFont UiFont(int pixelSize = 12);

// Name, font, translation and dialogs for the whole application.
void SetUpDesktopApplication(QApplication& app);

}  // namespace tempoink
