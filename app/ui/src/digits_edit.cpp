/*
 * Provides a line edit that accepts only digits, a tolerant decimal reader, and an up-down control
 * that steps such an edit's number. UpDownControl keeps a reference to its buddy edit and watches
 * the buddy's key presses through an event filter. An arrow click or the Up/Down key reads the
 * text with ReadDecimal, clamps it into the range, moves it one step and writes it back.
 * AttachToBuddy must run after the buddy has its geometry; on every resize the two arrows then
 * split the control's height.
 */
#include "digits_edit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <algorithm>
#include <limits>

namespace ui {
namespace {

// The arrows' width against the edit's height.
constexpr double kUpDownWidthShare = 0.8;
// Floor for the arrows' width in pixels: a 12-pixel-high edit gives 12 * 0.8 = 9.6, cut to 9, then
// raised to 11.
constexpr int kMinimumUpDownWidth = 11;
// The arrows repeat while held, as a scroll bar's do.
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 60;

QToolButton* MakeArrow(Qt::ArrowType arrow, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  // The arrows never take the focus, so clicking them leaves it in the edit.
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoRepeat(true);
  button->setAutoRepeatDelay(kRepeatDelayMs);
  button->setAutoRepeatInterval(kRepeatIntervalMs);
  return button;
}

}  // namespace

QLineEdit* MakeDigitsEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  // The pattern allows the empty text, so the edit can be cleared, and a minus sign cannot be
  // typed.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  return edit;
}

int32_t ReadDecimal(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^\\s*(-?)([0-9]+)\\s*$"));
  const QRegularExpressionMatch m = number.match(text);
  if (!m.hasMatch()) return 0;
  const bool negative = !m.captured(1).isEmpty();
  // Accumulated with a limit, so any count of digits is safe.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t value = 0;
  for (QChar digit : m.captured(2)) {
    // Capping at 2^31 keeps value * 10 from overflowing; that one value past the int32 maximum
    // lets "-2147483648" come out exact after negation, while a positive value is clamped back to
    // 2147483647.
    value = std::min(kLimit, value * 10 + digit.digitValue());
  }
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

UpDownControl::UpDownControl(QLineEdit& buddy, QWidget* parent)
    : QWidget(parent),
      buddy_(buddy),
      up_(MakeArrow(Qt::UpArrow, this)),
      down_(MakeArrow(Qt::DownArrow, this)) {
  setFocusPolicy(Qt::NoFocus);
  connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
  buddy_.installEventFilter(this);
}

void UpDownControl::AttachToBuddy() {
  const QRect edit = buddy_.geometry();
  // Example: an edit at x 10, 60 wide and 20 high gives arrows 16 wide; the edit shrinks to 44 and
  // the arrows sit at x 54, ending where the edit used to end.
  const int width = std::max(kMinimumUpDownWidth, static_cast<int>(edit.height() * kUpDownWidthShare));
  buddy_.setGeometry(edit.x(), edit.y(), edit.width() - width, edit.height());
  setGeometry(edit.right() + 1 - width, edit.y(), width, edit.height());
}

void UpDownControl::SetRange(int32_t lower, int32_t upper) {
  lower_ = lower;
  upper_ = upper;
}

void UpDownControl::Step(int direction) {
  // A disabled edit is left unchanged by both the arrows and the keys.
  if (!buddy_.isEnabled()) return;
  // Clamping the current value first pulls a number typed outside the range into it before the
  // step: with range 0 to 100, a text of 150 steps up to 100 and down to 99.
  const int64_t now = std::clamp<int64_t>(ReadDecimal(buddy_.text()), lower_, upper_);
  const int64_t next = std::clamp<int64_t>(now + direction, lower_, upper_);
  buddy_.setText(QString::number(next));
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &buddy_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      Step(key->key() == Qt::Key_Up ? +1 : -1);
      // Up and Down are consumed so the edit does not also handle them; every other event goes on
      // to the edit.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void UpDownControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // An odd height gives the spare pixel to the down arrow.
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

}  // namespace ui
