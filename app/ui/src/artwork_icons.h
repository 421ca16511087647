// The small images: the file icons, the dialogs' icons and the program's
// icon.
#pragma once

#include <QPixmap>

namespace ui::art {

QPixmap DatIcon(bool chosen);

enum class EmfLook { NotChosen, Chosen, Unavailable };
QPixmap EmfIcon(EmfLook look);

QPixmap FailureIcon();
QPixmap PadlockIcon();
QPixmap PortPageIcon();
QPixmap TimeoutPageIcon();

// The program's icon, `size` pixels square.
QPixmap ProgramIcon(int size);

}  // namespace ui::art
