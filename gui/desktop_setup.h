#pragma once
// What every window of the program shares on a Linux desktop: the
// user-interface fonts, the look of group frames and flat buttons, the GUI
// library's own texts in Japanese, and the GUI library's own file and colour
// dialogs (which follow that translation on every desktop, where a theme's
// native dialogs would not).

#include <QFont>
#include <QString>
#include <optional>

class QApplication;

namespace tempoink {

// The Japanese proportional gothic face the windows are laid out for:
// IPAPGothic (made to the metrics of the face the layout assumes), else the
// nearest Japanese face installed. Pixel size as given.
QFont UiFont(int pixelSize = 12);
// The fixed-pitch Japanese gothic of the comment list and the read-me
// (IPAGothic), else the nearest; the proportional face when there is none.
QFont FixedUiFont(int pixelSize);

// A face installed under the family `name` (matched by fontconfig, which
// knows every name a face has: IPAPGothic is also 「IPA Pゴシック」, and the
// GUI library lists it by the name of the desktop's language), as the family
// the GUI library knows it by; a face fontconfig has that the library has not
// listed is loaded from its file. Nothing when no face has that name.
std::optional<QString> InstalledFamily(const QString& name);

// Name, font, look, translation and dialogs for the whole application.
void SetUpDesktopApplication(QApplication& app);

}  // namespace tempoink
