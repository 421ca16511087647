/*
 * Turns resource numbers into drawn images. Each known number calls one drawing function, and
 * numbers in the animation range become a frame index. Any other number gives a null pixmap. The
 * program icon is also gathered at several sizes into one QIcon.
 */
#include "artwork.h"

#include "artwork_icons.h"
#include "artwork_scenes.h"

namespace ui {
namespace {

constexpr int kProgramIconSize = 32;
// The sizes the title bar, the task bar and the window switcher choose from.
constexpr int kProgramIconSizes[] = {16, 24, 32, 48, 64, 128};

}  // namespace

QPixmap Bitmap(int resource, const QSize& area) {
  switch (resource) {
    case kAppIcon: return art::ProgramIcon(kProgramIconSize);
    case kDatNotChosen: return art::DatIcon(false);
    case kDatChosen: return art::DatIcon(true);
    case kEmfNotChosen: return art::EmfIcon(art::EmfLook::NotChosen);
    case kEmfChosen: return art::EmfIcon(art::EmfLook::Chosen);
    case kEmfUnavailable: return art::EmfIcon(art::EmfLook::Unavailable);
    case kFailureIcon: return art::FailureIcon();
    case kBrandPicture: return art::BrandPicture(area);
    case kPortPageIcon: return art::PortPageIcon();
    case kTimeoutPageIcon: return art::TimeoutPageIcon();
    default:
      // Frames take 30 consecutive numbers: 200 is frame 0 and 229 is frame 29, while 230 fails
      // the bound and gets the null pixmap.
      if (resource >= kFirstAnimationFrame &&
          resource < kFirstAnimationFrame + kAnimationFrameCount) {
        return art::AnimationFrame(resource - kFirstAnimationFrame);
      }
      return QPixmap();
  }
}

QIcon AppIcon() {
  QIcon icon;
  for (int size : kProgramIconSizes) icon.addPixmap(art::ProgramIcon(size));
  return icon;
}

QPixmap PadlockIcon() { return art::PadlockIcon(); }

}  // namespace ui
