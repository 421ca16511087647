// Digits-only edits and the up-down controls attached to them.
#pragma once

#include <QWidget>
#include <cstdint>

class QLineEdit;
class QString;
class QToolButton;

namespace ui {

// A one-line edit that takes only the digits 0 to 9 as they are typed or
// pasted.
QLineEdit* MakeDigitsEdit(QWidget* parent);

// The number an edit holds: an optional minus sign and decimal digits,
// blanks around them allowed. Anything else, the empty text included, reads
// as 0; a number too large for 32 bits reads as the nearest 32-bit value, so
// it still fails a range check instead of wrapping into the range.
int32_t ReadDecimal(const QString& text);

// Two arrow buttons at the right edge of their buddy edit. A press, or the
// Up or Down key in the edit, sets the edit's text to its number one higher
// or lower, kept within the control's range. The range limits the arrows
// only: what is typed is not clamped.
class UpDownControl : public QWidget {
  Q_OBJECT
 public:
  UpDownControl(QLineEdit& buddy, QWidget* parent);

  // Shrinks the buddy and sits in the room this frees at its right edge.
  void AttachToBuddy();

  void SetRange(int32_t lower, int32_t upper);
  int32_t Lower() const { return lower_; }
  int32_t Upper() const { return upper_; }
  QLineEdit& Buddy() const { return buddy_; }

  // One step up (+1) or down (-1).
  void Step(int direction);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit& buddy_;
  QToolButton* up_;
  QToolButton* down_;
  int32_t lower_ = 0;
  int32_t upper_ = 100;
};

}  // namespace ui
