#include "dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace ui {
namespace {

constexpr int kHorizontalDivisor = 4;
constexpr int kVerticalDivisor = 8;
constexpr int kDialogPointSize = 8;
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kAlphabetHalf = 26;

// units * base / divisor, rounded half away from zero.
int Scale(int units, int base, int divisor) {
  const long long product = static_cast<long long>(units) * base;
  const long long half = divisor / 2;
  return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // Twice the average letter width, halved with rounding.
  const int doubleAverage = metrics.horizontalAdvance(QLatin1String(kAlphabet)) / kAlphabetHalf;
  baseWidth_ = (doubleAverage + 1) / 2;
  baseHeight_ = metrics.height();
}

int DialogUnits::X(int units) const { return Scale(units, baseWidth_, kHorizontalDivisor); }
int DialogUnits::Y(int units) const { return Scale(units, baseHeight_, kVerticalDivisor); }

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  // Convert the edges, not the sizes, so adjacent controls stay adjacent.
  const int left = X(x);
  const int top = Y(y);
  return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

QFont DialogFont() {
  QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), kDialogPointSize);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace ui
