#include "artwork_icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "artwork_paint.h"

namespace ui::art {
namespace {

constexpr QSize kDatIconSize(29, 34);
constexpr QSize kEmfIconSize(32, 29);
constexpr QSize kIconSize(32, 32);

// The icons' few colours.
const QColor kInk(0x28, 0x28, 0x28);
const QColor kShadow(0x80, 0x80, 0x80);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kPaperShade(0xE4, 0xE4, 0xE4);
const QColor kRule(0x9C, 0xC4, 0xEC);
const QColor kRed(0xD0, 0x10, 0x10);
const QColor kGreen(0x08, 0x90, 0x18);
const QColor kCover(0x1E, 0x4C, 0x96);
const QColor kCoverLight(0x4A, 0x78, 0xC0);
const QColor kWire(0xB8, 0xB8, 0xB8);
const QColor kWireDark(0x58, 0x58, 0x58);

struct FolderColours {
  QColor back, front, light, edge, word;
};

FolderColours Folder(EmfLook look) {
  switch (look) {
    case EmfLook::Unavailable:
      return {QColor(0xA8, 0xA8, 0xA8), QColor(0xC8, 0xC8, 0xC8), QColor(0xDC, 0xDC, 0xDC),
              QColor(0x80, 0x80, 0x80), QColor(0x90, 0x90, 0x90)};
    case EmfLook::Chosen:
      return {QColor(0xD0, 0x98, 0x28), QColor(0xF2, 0xC8, 0x52), QColor(0xFA, 0xE2, 0x98),
              QColor(0x7C, 0x58, 0x10), kGreen};
    default:
      return {QColor(0xD0, 0x98, 0x28), QColor(0xF2, 0xC8, 0x52), QColor(0xFA, 0xE2, 0x98),
              QColor(0x7C, 0x58, 0x10), kRed};
  }
}

}  // namespace

// A spiral-bound note pad with ruled lines and the word "dat".
QPixmap DatIcon(bool chosen) {
  return Paint(kDatIconSize, [chosen](QPainter& p) {
    Fill(p, 4, 6, 24, 28, kShadow);             // shadow, one pixel right and down
    Box(p, 2, 4, 24, 29, kPaper, kInk);         // the sheet
    Box(p, 2, 4, 24, 6, kCover, kInk);          // the pad's cover strip
    Fill(p, 3, 5, 22, 1, kCoverLight);
    for (int y : {13, 16, 26, 29}) Fill(p, 4, y, 20, 1, kRule);
    // Wire rings through the cover.
    for (int x = 4; x <= 20; x += 4) {
      Box(p, x, 1, 3, 6, kWire, kWireDark);
      Fill(p, x + 1, 6, 1, 1, kInk);            // the hole it goes through
    }
    const QSize word = WordSize("dat");
    DrawWord(p, 3 + (22 - word.width()) / 2, 18, "dat", chosen ? kGreen : kRed);
  });
}

// A folder with the word "emf"; papers in it once the set is chosen; grey
// while no valid DAT file makes a choice possible.
QPixmap EmfIcon(EmfLook look) {
  return Paint(kEmfIconSize, [look](QPainter& p) {
    const FolderColours c = Folder(look);
    Box(p, 1, 3, 12, 5, c.back, c.edge);        // the tab
    Box(p, 1, 6, 30, 21, c.back, c.edge);       // the back
    if (look == EmfLook::Chosen) {
      Box(p, 5, 1, 21, 14, kPaperShade, kInk);
      Box(p, 8, 3, 21, 12, kPaper, kInk);
      for (int y : {6, 9}) Fill(p, 10, y, 16, 1, kRule);
    }
    Box(p, 1, 11, 30, 17, c.front, c.edge);     // the front
    Fill(p, 2, 12, 28, 1, c.light);
    Fill(p, 2, 28, 30, 1, kShadow);             // shadow below
    Fill(p, 31, 7, 1, 22, kShadow);             // and to the right
    const QSize word = WordSize("emf");
    DrawWord(p, 1 + (30 - word.width()) / 2, 15, "emf", c.word);
  });
}

// A red disc with a white cross.
QPixmap FailureIcon() {
  return Paint(kIconSize, [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kShadow);
    p.drawEllipse(QRectF(3, 3, 28, 28));
    p.setPen(QPen(QColor(0x80, 0x00, 0x00), 1));
    p.setBrush(QColor(0xD8, 0x20, 0x20));
    p.drawEllipse(QRectF(1.5, 1.5, 27, 27));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(9, 9), QPointF(21, 21));
    p.drawLine(QPointF(21, 9), QPointF(9, 21));
  });
}

// A padlock.
QPixmap PadlockIcon() {
  return Paint(kIconSize, [](QPainter& p) {
    p.setPen(QPen(QColor(0x60, 0x60, 0x68), 3));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(9.5, 3.5, 13, 16), 0, 180 * 16);
    Fill(p, 8, 11, 3, 4, QColor(0x60, 0x60, 0x68));
    Fill(p, 21, 11, 3, 4, QColor(0x60, 0x60, 0x68));
    Fill(p, 6, 16, 22, 15, kShadow);
    Box(p, 5, 15, 22, 15, QColor(0xE8, 0xB8, 0x40), QColor(0x7C, 0x58, 0x10));
    Fill(p, 6, 16, 20, 1, QColor(0xF8, 0xDC, 0x80));
    Fill(p, 15, 19, 2, 2, QColor(0x50, 0x38, 0x08));
    Fill(p, 14, 20, 4, 2, QColor(0x50, 0x38, 0x08));
    Fill(p, 15, 22, 2, 4, QColor(0x50, 0x38, 0x08));
  });
}

// A serial connector: the plug's shell with its two rows of pins, and its
// cable.
QPixmap PortPageIcon() {
  return Paint(kIconSize, [](QPainter& p) {
    QPainterPath shell;
    shell.moveTo(3.5, 8.5);
    shell.lineTo(28.5, 8.5);
    shell.lineTo(25.5, 21.5);
    shell.lineTo(6.5, 21.5);
    shell.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kShadow);
    p.drawPath(shell.translated(1, 1));
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(0xC8, 0xCC, 0xD4));
    p.drawPath(shell);
    const QColor pin(0xC0, 0x98, 0x30);
    for (int i = 0; i < 5; ++i) Box(p, 6 + i * 4, 11, 3, 3, pin, kInk);
    for (int i = 0; i < 4; ++i) Box(p, 8 + i * 4, 16, 3, 3, pin, kInk);
    Box(p, 12, 22, 8, 4, QColor(0x50, 0x58, 0x64), kInk);  // strain relief
    Fill(p, 15, 26, 2, 5, QColor(0x30, 0x30, 0x30));       // the cable
  });
}

// A stopwatch.
QPixmap TimeoutPageIcon() {
  return Paint(kIconSize, [](QPainter& p) {
    Box(p, 13, 1, 6, 3, QColor(0xB0, 0xB4, 0xBC), kInk);  // the button
    Fill(p, 15, 4, 2, 3, kInk);
    p.setPen(Qt::NoPen);
    p.setBrush(kShadow);
    p.drawEllipse(QRectF(5, 7, 25, 25));
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(0xC8, 0xCC, 0xD4));
    p.drawEllipse(QRectF(3.5, 5.5, 25, 25));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6.5, 8.5, 19, 19));
    for (int i = 0; i < 12; ++i) {
      p.save();
      p.translate(16, 18);
      p.rotate(i * 30);
      p.fillRect(QRectF(-0.5, -8.5, 1, i % 3 == 0 ? 3 : 1.5), kInk);
      p.restore();
    }
    // The hand, at a quarter past.
    p.setPen(QPen(kRed, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 18), QPointF(22, 18));
    p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 18), QPointF(16, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QRectF(14.5, 16.5, 3, 3));
  });
}

// A computer linked by a dotted serial cable to a controller rack, on a blue
// tile; drawn on a 32-unit grid scaled to `size`, so it is on the pixel grid
// at 32 pixels and every multiple.
QPixmap ProgramIcon(int size) {
  return Paint(QSize(size, size), [size](QPainter& p) {
    p.scale(size / 32.0, size / 32.0);
    QLinearGradient tile(0, 0, 0, 32);
    tile.setColorAt(0, QColor(0x2E, 0x66, 0xBC));
    tile.setColorAt(1, QColor(0x16, 0x3C, 0x7A));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 6, 6);
    const QColor white(0xF4, 0xF6, 0xFA);
    // The computer.
    Fill(p, 4, 4, 16, 12, white);
    Fill(p, 6, 6, 12, 8, QColor(0x10, 0x26, 0x52));
    Fill(p, 8, 9, 6, 2, QColor(0x50, 0xE0, 0x70));
    Fill(p, 10, 16, 4, 2, white);
    Fill(p, 7, 18, 10, 2, white);
    // The rack.
    Fill(p, 19, 16, 10, 13, QColor(0x22, 0x26, 0x2E));
    Fill(p, 20, 18, 2, 9, QColor(0x7C, 0xA6, 0xE8));
    Fill(p, 23, 18, 2, 9, QColor(0xC8, 0xCE, 0xD8));
    Fill(p, 26, 18, 2, 9, QColor(0xC8, 0xCE, 0xD8));
    Fill(p, 20, 18, 2, 2, QColor(0x50, 0xE0, 0x70));
    // The dotted cable with a packet on its way.
    for (int y : {21, 24}) Fill(p, 11, y, 2, 2, white);
    for (int x : {11, 17}) Fill(p, x, 27, 2, 2, white);
    Fill(p, 13, 26, 4, 4, QColor(0xF8, 0xB4, 0x20));
  });
}

}  // namespace ui::art
