/*
 * Draws a tab-widget frame under a bare tab bar that runs along the top; the bar's size hint sets
 * where the frame begins, and each resize stretches the bar across the full width.
 */
#include "tab_control.h"

#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace ui {

TabControl::TabControl(QWidget* parent) : QWidget(parent), tabs_(new QTabBar(this)) {
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  // The control itself never takes the focus; the focus proxy hands it to the tab bar.
  setFocusPolicy(Qt::NoFocus);
  setFocusProxy(tabs_);
  // The frame's gap follows the selected tab.
  connect(tabs_, &QTabBar::currentChanged, this, [this] { update(); });
}

QRect TabControl::PageArea() const {
  // A bar hint 20 high in a control 142 high gives an area from y 20, 122 high.
  const int top = tabs_->sizeHint().height();
  return QRect(0, top, width(), height() - top);
}

void TabControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  tabs_->setGeometry(0, 0, width(), tabs_->sizeHint().height());
}

void TabControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  frame.rect = PageArea();
  frame.shape = QTabBar::RoundedNorth;
  frame.tabBarSize = tabs_->sizeHint();
  frame.tabBarRect = tabs_->geometry();
  frame.selectedTabRect = tabs_->tabRect(tabs_->currentIndex());
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

}  // namespace ui
