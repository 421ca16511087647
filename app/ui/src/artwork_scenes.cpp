/*
 * Paints the animation frames and the brand picture. A frame draws the computer, the rack and the
 * cable in that order, all from one frame number, so the progress bar, the module lamps and the
 * cable markers move together. The rack's amber lamp repeats the marker phases that DrawCable
 * uses. The brand picture is laid out in proportion to its area, with a unit of the shorter side
 * over 210 sizing the tiles, the mark and the fonts.
 */
#include "artwork_scenes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

#include "artwork_paint.h"

namespace ui::art {
namespace {

constexpr QSize kDefaultBrandSize(210, 210);
constexpr QSize kFrameSize(73, 80);
constexpr int kFrameCount = 30;

const QColor kInk(0x20, 0x20, 0x24);
const QColor kBeige(0xD8, 0xD4, 0xC8);
const QColor kBeigeLight(0xF0, 0xEE, 0xE6);
const QColor kBeigeDark(0x98, 0x94, 0x88);
const QColor kScreen(0x12, 0x30, 0x6A);
const QColor kScreenText(0x7C, 0xD8, 0xF0);
const QColor kLedGreen(0x30, 0xE0, 0x50);
const QColor kLedOff(0x20, 0x50, 0x28);
const QColor kLedAmber(0xF8, 0xB0, 0x18);
const QColor kRackFrame(0x48, 0x4E, 0x58);
const QColor kRackRail(0x78, 0x80, 0x8C);
const QColor kCpuModule(0x34, 0x4C, 0x7C);
const QColor kIoModule(0x90, 0x98, 0xA6);
const QColor kCable(0x38, 0x38, 0x3C);
const std::array<QColor, 3> kMarkers = {QColor(0xE8, 0x28, 0x28), QColor(0x18, 0xB0, 0x38),
                                        QColor(0xF0, 0xB0, 0x10)};

// --- The animation -------------------------------------------------------------

// The cable: down from the computer's case, then across to the CPU module's
// port. Two pixels wide; the points are the top-left of its 2 x 2 steps.
constexpr QPoint kCableStart(9, 44);
constexpr QPoint kCableBend(9, 69);
constexpr QPoint kCableEnd(43, 69);
// The length is 25 pixels down plus 34 across, which gives 59.
constexpr int kCableLength = (kCableBend.y() - kCableStart.y()) + (kCableEnd.x() - kCableBend.x());

// Up to 25 the point moves down from the start, and beyond that it moves right from the bend; 30
// gives (14, 69).
QPoint CablePoint(int along) {
  const int down = kCableBend.y() - kCableStart.y();
  if (along <= down) return kCableStart + QPoint(0, along);
  return kCableBend + QPoint(along - down, 0);
}

void DrawComputer(QPainter& p, int frame) {
  // Monitor.
  Fill(p, 5, 4, 34, 26, kBeigeDark);
  Box(p, 4, 3, 34, 26, kBeige, kInk);
  Fill(p, 5, 4, 32, 1, kBeigeLight);
  Fill(p, 5, 4, 1, 24, kBeigeLight);
  Box(p, 7, 6, 28, 19, kScreen, kInk);
  // On the screen: two lines of text and a progress bar that fills as the
  // frames go by.
  Fill(p, 10, 9, 16, 1, kScreenText);
  Fill(p, 10, 12, 11, 1, kScreenText);
  Outline(p, 10, 17, 22, 5, kScreenText);
  // This equals frame*18/29 rounded down, plus 1: frame 0 gives 1 pixel, frame 28 gives 18, and
  // frame 29 gives 19, which the min caps at the 18 pixels inside the outline.
  const int filled = (frame * 18 + kFrameCount - 1) / (kFrameCount - 1);
  Fill(p, 12, 19, std::min(filled, 18), 1, kLedGreen);
  Fill(p, 33, 26, 2, 1, kLedGreen);
  // Stand and case.
  Box(p, 16, 29, 12, 3, kBeige, kInk);
  Fill(p, 4, 34, 37, 10, kBeigeDark);
  Box(p, 3, 32, 37, 10, kBeige, kInk);
  Fill(p, 4, 33, 35, 1, kBeigeLight);
  Fill(p, 22, 36, 13, 2, kInk);         // the floppy slot
  Fill(p, 6, 37, 3, 1, kLedGreen);      // power lamp
  Box(p, 7, 42, 6, 3, kCable, kInk);    // the plug under the case
}

void DrawRack(QPainter& p, int frame, bool dataArriving) {
  Fill(p, 41, 51, 31, 28, QColor(0x30, 0x30, 0x34));
  Box(p, 40, 50, 31, 28, kRackFrame, kInk);
  Fill(p, 41, 51, 29, 2, kRackRail);
  Fill(p, 41, 75, 29, 2, kRackRail);
  // The CPU module with its lamps and its serial port.
  Box(p, 43, 53, 8, 22, kCpuModule, kInk);
  Fill(p, 45, 56, 2, 2, kLedGreen);
  Fill(p, 48, 56, 2, 2, dataArriving ? kLedAmber : kLedOff);
  Box(p, 45, 66, 5, 7, kInk, kInk);
  Fill(p, 46, 67, 3, 1, kRackRail);
  Fill(p, 46, 71, 3, 1, kRackRail);
  // Three I/O modules whose lamps flicker with the frames.
  for (int m = 0; m < 3; ++m) {
    const int x = 53 + m * 6;
    Box(p, x, 53, 5, 22, kIoModule, kInk);
    for (int lamp = 0; lamp < 4; ++lamp) {
      // The pattern steps every third frame and is offset per module and lamp, and a lamp is dark
      // whenever the sum is a multiple of 4; frame 0, module 0, lamp 0 is dark.
      const bool lit = ((frame / 3 + m * 5 + lamp * 3) % 4) != 0;
      Fill(p, x + 1, 56 + lamp * 3, 3, 1, lit ? kLedGreen : kLedOff);
    }
    Fill(p, x + 1, 70, 3, 3, kBeigeLight);  // label strip
  }
}

void DrawCable(QPainter& p, int frame) {
  // Dots fall at 0, 4, ..., 56 of the 59 pixels, and the plug is drawn just past the last one.
  for (int along = 0; along <= kCableLength; along += 4) {
    const QPoint at = CablePoint(along);
    Fill(p, at.x(), at.y(), 2, 2, kCable);
  }
  Box(p, kCableEnd.x() - 1, kCableEnd.y() - 1, 3, 4, kCable, kInk);  // the plug at the rack
  // Three markers a third of the cable apart.
  for (int k = 0; k < 3; ++k) {
    // Markers are 10 phases apart, and phase*59/30 turns a phase into a distance, so phase 29 sits
    // at 57 and the next frame wraps the marker back to the computer.
    const int phase = (frame + k * (kFrameCount / 3)) % kFrameCount;
    const QPoint at = CablePoint(phase * kCableLength / kFrameCount);
    Box(p, at.x() - 1, at.y() - 1, 4, 4, kMarkers[k], kInk);
    Fill(p, at.x(), at.y(), 1, 1, kMarkers[k].lighter(150));
  }
}

// --- The brand picture ------------------------------------------------------------

// A deterministic scatter for the mosaic.
int Scatter(int a, int b) { return ((a * 7919) ^ (b * 104729) ^ (a * b * 31)) & 0xFF; }

void DrawMosaic(QPainter& p, const QSizeF& size, double tile) {
  const int columns = static_cast<int>(std::ceil(size.width() / tile));
  // Only the top 55% of the height gets tiles, and the rows fade linearly from full strength in
  // row 0.
  const int rows = static_cast<int>(std::ceil(size.height() * 0.55 / tile));
  for (int r = 0; r < rows; ++r) {
    const double fade = 1.0 - double(r) / rows;
    for (int c = 0; c < columns; ++c) {
      const int s = Scatter(c, r);
      // Scatter values below 90 leave a gap; the others get an alpha of 0.06 to 0.20 from s % 5,
      // scaled by the row's fade.
      if (s < 90) continue;
      QColor colour(0x70, 0xA8, 0xF0);
      colour.setAlphaF(fade * (0.06 + (s % 5) * 0.035));
      p.fillRect(QRectF(c * tile + 1, r * tile + 1, tile - 2, tile - 2), colour);
    }
  }
}

// The program's mark: tiles laid into an upward arrow.
void DrawMark(QPainter& p, const QPointF& centre, double tile) {
  static constexpr std::array<const char*, 5> kRows = {"..#..", ".###.", "#####", ".###.", ".###."};
  const QPointF origin = centre - QPointF(2.5 * tile, 2.5 * tile);
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      if (kRows[r][c] != '#') continue;
      // Only the tip and the tile below it are amber, since row 0 has its one tile at column 2.
      const bool accent = r == 0 || (r == 1 && c == 2);
      const QColor colour = accent ? QColor(0xF4, 0xB8, 0x30) : QColor(0xE8, 0xF0, 0xFA);
      p.fillRect(QRectF(origin.x() + c * tile + 1, origin.y() + r * tile + 1, tile - 2, tile - 2),
                 colour);
    }
  }
}

void DrawBrandRack(QPainter& p, const QRectF& r) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawRoundedRect(r.translated(3, 3), 3, 3);
  p.setBrush(QColor(0x3A, 0x40, 0x4A));
  p.setPen(QPen(QColor(0x10, 0x14, 0x1C), 1));
  p.drawRoundedRect(r, 3, 3);
  const double rail = r.height() * 0.07;
  p.fillRect(QRectF(r.left() + 2, r.top() + 2, r.width() - 4, rail), QColor(0x88, 0x90, 0x9C));
  p.fillRect(QRectF(r.left() + 2, r.bottom() - 2 - rail, r.width() - 4, rail),
             QColor(0x88, 0x90, 0x9C));
  constexpr int kModules = 7;
  const double gap = r.width() * 0.018;
  // Seven modules and eight gaps share the inner width; the default 147-wide rack gives gaps of
  // 2.646 and modules about 17.4 wide.
  const double width = (r.width() - 4 - gap * (kModules + 1)) / kModules;
  const double top = r.top() + 2 + rail + gap;
  const double height = r.height() - 4 - 2 * rail - 2 * gap;
  for (int i = 0; i < kModules; ++i) {
    const QRectF m(r.left() + 2 + gap + i * (width + gap), top, width, height);
    QLinearGradient face(m.topLeft(), m.topRight());
    const QColor base = i == 0 ? QColor(0x2E, 0x4E, 0x88) : QColor(0x9A, 0xA2, 0xB0);
    face.setColorAt(0, base.lighter(118));
    face.setColorAt(1, base.darker(112));
    p.setPen(QPen(QColor(0x10, 0x14, 0x1C), 1));
    p.setBrush(face);
    p.drawRect(m);
    p.setPen(Qt::NoPen);
    const double lamp = std::max(2.0, width * 0.22);
    // Module 0 has two lamps, the second of them amber; the others have four, dark where i + l is
    // a multiple of 3.
    for (int l = 0; l < (i == 0 ? 2 : 4); ++l) {
      const bool lit = i == 0 || (i + l) % 3 != 0;
      p.setBrush(l == 1 && i == 0 ? kLedAmber : (lit ? kLedGreen : QColor(0x30, 0x48, 0x34)));
      p.drawEllipse(QRectF(m.center().x() - lamp / 2, m.top() + lamp * (1.2 + l * 1.8), lamp, lamp));
    }
    p.setBrush(QColor(0xF0, 0xF0, 0xE8));
    p.drawRect(QRectF(m.left() + width * 0.2, m.bottom() - height * 0.2, width * 0.6,
                      height * 0.12));
  }
}

}  // namespace

QPixmap AnimationFrame(int index) {
  // Wraps any index, negative ones too, into 0 to 29: -1 gives 29 and 31 gives 1.
  const int frame = ((index % kFrameCount) + kFrameCount) % kFrameCount;
  return Paint(kFrameSize, [frame](QPainter& p) {
    DrawComputer(p, frame);
    // The CPU's communication lamp lights while a marker reaches the rack.
    bool arriving = false;
    for (int k = 0; k < 3; ++k) {
      const int phase = (frame + k * (kFrameCount / 3)) % kFrameCount;
      // A marker arrives in its last four phases, 26 to 29, which are distances 51 to 57; with
      // markers 10 phases apart, the lamp is lit when frame % 10 is 6 to 9.
      arriving = arriving || phase >= kFrameCount - 4;
    }
    DrawRack(p, frame, arriving);
    DrawCable(p, frame);
  });
}

QPixmap BrandPicture(const QSize& area) {
  // QSize() counts as empty, so the default call gets 210 x 210 and a unit of exactly 1.
  const QSize size = area.isEmpty() ? kDefaultBrandSize : area;
  return Paint(size, [size](QPainter& p) {
    const QRectF all(0, 0, size.width(), size.height());
    QLinearGradient sky(all.topLeft(), all.bottomLeft());
    sky.setColorAt(0, QColor(0x10, 0x24, 0x4A));
    sky.setColorAt(1, QColor(0x2A, 0x5C, 0xA0));
    p.fillRect(all, sky);
    // Fonts, tiles and the mark follow the shorter side, while the text bands and the rack are
    // fractions of width and height; 420 x 300 gives a unit of about 1.43.
    const double unit = std::min(size.width(), size.height()) / 210.0;
    DrawMosaic(p, all.size(), 14 * unit);

    DrawMark(p, QPointF(all.center().x(), size.height() * 0.17), 7 * unit);

    QFont title(QStringLiteral("Sans Serif"));
    // Font sizes have floors of 12 and 8 pixels; at unit 1 they are 30 and 11.
    title.setPixelSize(std::max(12, static_cast<int>(30 * unit)));
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    const QRectF titleBox(0, size.height() * 0.30, size.width(), size.height() * 0.16);
    p.drawText(titleBox, Qt::AlignCenter, QStringLiteral("Tessaran"));

    QFont subtitle(QStringLiteral("Sans Serif"));
    subtitle.setPixelSize(std::max(8, static_cast<int>(11 * unit)));
    p.setFont(subtitle);
    p.setPen(QColor(0xC0, 0xD4, 0xF0));
    const QRectF subBox(0, titleBox.bottom(), size.width(), size.height() * 0.08);
    p.drawText(subBox, Qt::AlignCenter, QStringLiteral("Controller firmware update"));

    // The rack is centred across 70% of the width and runs from 60% to 90% of the height.
    const double rackWidth = size.width() * 0.70;
    const QRectF rack((size.width() - rackWidth) / 2, size.height() * 0.60, rackWidth,
                      size.height() * 0.30);
    DrawBrandRack(p, rack);
  });
}

}  // namespace ui::art
