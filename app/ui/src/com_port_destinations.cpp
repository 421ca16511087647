/*
 * Labels a combo box's items with where each COM number leads. A delegate shows the destination
 * role in the open list only, and Refresh recomputes that role and the tooltips. The adapter
 * monitor's socket triggers Refresh and then adaptersChanged.
 */
#include "com_port_destinations.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSocketNotifier>
#include <QStyledItemDelegate>

#include "serial/udev_adapters.h"

namespace ui {
namespace {

// Room beside the longest text in the open list.
constexpr int kPopupMarginPixels = 24;

// Draws the open list's items with their destinations.
class DestinationDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant text = index.data(ComPortDestinations::kDestinationRole);
    // Items without the role keep their plain text, as happens when fewer ports were listed than
    // there are items.
    if (text.isValid()) option->text = text.toString();
  }
};

}  // namespace

QString ComItemText(const serial::ListedCom& com) {
  return QString::fromStdString(serial::ComName(com.route.number)) + QStringLiteral(" \u2014 ") +
         QString::fromStdString(serial::DestinationText(com));
}

ComPortDestinations::ComPortDestinations(QComboBox& list) : QObject(&list), list_(list) {
  list_.view()->setItemDelegate(new DestinationDelegate(list_.view()));
  // With a negative descriptor no notifier exists, so adapter changes no longer update the items
  // by themselves.
  if (monitor_.Fd() >= 0) {
    notifier_ = new QSocketNotifier(monitor_.Fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ComPortDestinations::OnMonitorReadable);
  }
  Refresh();
}

ComPortDestinations::~ComPortDestinations() = default;

void ComPortDestinations::Refresh() {
  const int count = list_.count();
  const std::vector<serial::ListedCom> ports =
      serial::ListComPorts(1, count, serial::ListAdapters(), serial::PortProbe::LookOnly);
  // Ports pair with items by position, and items past the returned list keep whatever data they
  // had.
  for (int i = 0; i < count && i < static_cast<int>(ports.size()); ++i) {
    const QString text = ComItemText(ports[static_cast<std::size_t>(i)]);
    list_.setItemData(i, text, kDestinationRole);
    list_.setItemData(i, text, Qt::ToolTipRole);
  }
  list_.view()->setMinimumWidth(list_.view()->sizeHintForColumn(0) + kPopupMarginPixels);
}

void ComPortDestinations::OnMonitorReadable() {
  // A wake-up that brings no change leaves the items alone and emits nothing.
  if (!monitor_.TakeChanges()) return;
  Refresh();
  emit adaptersChanged();
}

}  // namespace ui
