/*
 * Paint makes a transparent pixmap at the screen's density and hands its painter to a drawing
 * callback, and Fill, Outline and Box lay integer rectangles on it. A small built-in glyph table
 * measures and draws the icons' words. DrawWord chooses, by the painted device's pixel ratio,
 * between plotting those glyphs pixel by pixel and fitting a bold font outline into the same box.
 */
#include "artwork_paint.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cstring>

namespace ui::art {
namespace {

constexpr int kLetterHeight = 7;
constexpr int kLetterGap = 1;

// Each row string must hold at least `width` characters, since DrawPixelWord reads columns 0 to
// width-1; '#' marks a lit pixel.
struct Letter {
  char name;
  int width;
  std::array<const char*, kLetterHeight> rows;
};

// Bold lowercase letters, two pixels to a stroke.
constexpr Letter kLetters[] = {
    {'a', 6, {"......", "......", ".####.", "....##", ".#####", "##..##", ".#####"}},
    {'d', 6, {"....##", "....##", ".#####", "##..##", "##..##", "##..##", ".#####"}},
    {'e', 6, {"......", "......", ".####.", "##..##", "######", "##....", ".#####"}},
    {'f', 5, {"..###", ".##..", "####.", ".##..", ".##..", ".##..", ".##.."}},
    {'m', 8, {"........", "........", "#######.", "##.##.##", "##.##.##", "##.##.##", "##.##.##"}},
    {'t', 5, {".##..", ".##..", "#####", ".##..", ".##..", ".##..", "..###"}},
};

// A character without a glyph gives null, and DrawPixelWord and WordSize both skip it, so it takes
// no room.
const Letter* Find(char c) {
  for (const Letter& letter : kLetters) {
    if (letter.name == c) return &letter;
  }
  return nullptr;
}

void DrawPixelWord(QPainter& p, int x, int y, const char* word, const QColor& colour) {
  for (const char* c = word; *c != '\0'; ++c) {
    const Letter* letter = Find(*c);
    if (letter == nullptr) continue;
    for (int row = 0; row < kLetterHeight; ++row) {
      for (int col = 0; col < letter->width; ++col) {
        if (letter->rows[row][col] == '#') Fill(p, x + col, y + row, 1, 1, colour);
      }
    }
    x += letter->width + kLetterGap;
  }
}

void DrawOutlineWord(QPainter& p, const QRect& box, const char* word, const QColor& colour) {
  QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  font.setStyleHint(QFont::SansSerif);
  font.setBold(true);
  font.setPixelSize(64);
  QPainterPath path;
  path.addText(0, 0, font, QString::fromLatin1(word));
  const QRectF ink = path.boundingRect();
  // Without this check, an empty path from a word with nothing to draw would divide by a zero
  // height or width below.
  if (ink.isEmpty()) return;
  // As high as the pixel letters; no wider than they are.
  const double scale = std::min(box.height() / ink.height(), box.width() / ink.width());
  QTransform fit;
  fit.translate(box.center().x() + 0.5, box.top() + box.height() / 2.0);
  fit.scale(scale, scale);
  fit.translate(-ink.center().x(), -ink.center().y());
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(fit.map(path));
  p.restore();
}

}  // namespace

QPixmap Paint(const QSize& size, const std::function<void(QPainter&)>& draw) {
  // With no GUI application the ratio is 1, so DrawWord then uses the pixel glyphs; at ratio 2, a
  // 29 x 34 request gives 58 x 68 device pixels.
  const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
  QPixmap pixmap((QSizeF(size) * ratio).toSize());
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  return pixmap;
}

void Fill(QPainter& p, int x, int y, int w, int h, const QColor& colour) {
  p.fillRect(QRect(x, y, w, h), colour);
}

void Outline(QPainter& p, int x, int y, int w, int h, const QColor& colour) {
  Fill(p, x, y, w, 1, colour);
  Fill(p, x, y + h - 1, w, 1, colour);
  Fill(p, x, y, 1, h, colour);
  Fill(p, x + w - 1, y, 1, h, colour);
}

void Box(QPainter& p, int x, int y, int w, int h, const QColor& fill, const QColor& edge) {
  Fill(p, x, y, w, h, fill);
  Outline(p, x, y, w, h, edge);
}

QSize WordSize(const char* word) {
  int width = 0;
  for (const char* c = word; *c != '\0'; ++c) {
    if (const Letter* letter = Find(*c)) width += letter->width + kLetterGap;
  }
  // Each glyph added a trailing gap and the last one is dropped: "dat" is 6+1+6+1+5+1 = 20, minus
  // 1 = 19.
  return QSize(width > 0 ? width - kLetterGap : 0, kLetterHeight);
}

void DrawWord(QPainter& p, int x, int y, const char* word, const QColor& colour) {
  // Both branches fill the WordSize box, so the callers' centring arithmetic holds at any density.
  if (p.device()->devicePixelRatioF() <= 1.0) {
    DrawPixelWord(p, x, y, word, colour);
  } else {
    DrawOutlineWord(p, QRect(QPoint(x, y), WordSize(word)), word, colour);
  }
}

}  // namespace ui::art
