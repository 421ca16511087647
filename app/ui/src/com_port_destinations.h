// Where each item of the main window's COM Port list leads. The items still
// read COM1 to COM4 in the closed list; the open list shows each with its
// destination ("COM1 — FT232R USB UART (ttyUSB0)", "COM2 — not connected"),
// and so does the item's tooltip. Kept current while the program waits: the
// udev monitor's socket wakes the event loop when an adapter comes or goes.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "serial/adapter_monitor.h"
#include "serial/port_list.h"

class QComboBox;
class QSocketNotifier;

namespace ui {

class ComPortDestinations : public QObject {
  Q_OBJECT
 public:
  // The item data role that holds the text with the destination.
  static constexpr int kDestinationRole = Qt::UserRole + 1;

  explicit ComPortDestinations(QComboBox& list);
  ~ComPortDestinations() override;

  // Reads the ports folder and the adapters again and updates the items.
  void Refresh();

 signals:
  // An adapter was plugged in or out (after the items were updated).
  void adaptersChanged();

 private:
  void OnMonitorReadable();

  QComboBox& list_;
  serial::AdapterMonitor monitor_;
  QSocketNotifier* notifier_ = nullptr;
};

// "COM1 — FT232R USB UART (ttyUSB0)".
QString ComItemText(const serial::ListedCom& com);

}  // namespace ui
