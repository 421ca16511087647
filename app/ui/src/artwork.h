// The program's images, by resource number. They are drawn in code, on the
// pixel grid so they stay sharp at every whole scale, with the meanings and
// sizes that the windows expect.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace ui {

inline constexpr int kAppIcon = 128;          // title bar and task bar
inline constexpr int kDatNotChosen = 138;     // 29 x 34
inline constexpr int kEmfNotChosen = 143;     // 32 x 29
inline constexpr int kFailureIcon = 153;      // the update status dialog's icon
inline constexpr int kBrandPicture = 157;     // fills the area it is given
inline constexpr int kPortPageIcon = 170;     // the settings' "Port" page, 32 x 32
inline constexpr int kTimeoutPageIcon = 171;  // the settings' "Timeout" page, 32 x 32
inline constexpr int kFirstAnimationFrame = 200;  // 200 to 229, 73 x 80 each
inline constexpr int kAnimationFrameCount = 30;
inline constexpr int kEmfChosen = 265;
inline constexpr int kEmfUnavailable = 266;
inline constexpr int kDatChosen = 267;

// The image of a resource number; `area` sizes the images whose size is
// free (the brand picture). A null pixmap for an unknown number.
QPixmap Bitmap(int resource, const QSize& area = QSize());

QIcon AppIcon();

// The password dialog's padlock.
QPixmap PadlockIcon();

}  // namespace ui
