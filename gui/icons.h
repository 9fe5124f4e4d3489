#pragma once
// The tool-bar and rotation-button pictures, drawn by the program itself.

#include <QIcon>

namespace tempoink::icons {

QIcon Open();
QIcon Save();
QIcon Options();
QIcon First();
QIcon Previous();
QIcon Next();
QIcon Last();
QIcon Exit();
QIcon RotateLeft();
QIcon RotateRight();
QIcon AppIcon();

}  // namespace tempoink::icons
