// "Serial Ports": the serial adapters of this machine and the COM ports of
// the main window's list. The user assigns an adapter to COM1 to COM4 or
// removes a COM port's mapping; the list follows adapters being plugged in
// and out.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "serial/adapter_info.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace ui {

inline constexpr const char* kSerialPortsMenuText = "&Serial ports...";
inline constexpr const char* kSerialPortsCaption = "Serial Ports";

class CSerialPortsDlg : public QDialog {
  Q_OBJECT
 public:
  // The adapters to offer; udev's list unless a test gives its own.
  using AdapterSource = std::function<std::vector<serial::SerialAdapter>()>;

  // `comCount`: the number of COM ports offered (COM1 to COM<comCount>).
  CSerialPortsDlg(int comCount, QWidget* parent, AdapterSource adapters = {});

  // Reads the adapters and the mappings again.
  void Refresh();
  // Maps the selected adapter to the COM port chosen below the lists.
  void AssignSelected();
  // Removes the mapping of the chosen COM port.
  void RemoveMapping();

  // The device node of the selected adapter, or empty.
  QString SelectedNode() const;

  QTreeWidget* Adapters() const { return adapters_; }
  QTreeWidget* ComPorts() const { return comPorts_; }
  QComboBox* ComChoice() const { return comChoice_; }
  QPushButton* AssignButton() const { return assign_; }
  QPushButton* RemoveButton() const { return remove_; }
  QLabel* Outcome() const { return outcome_; }

 signals:
  // A COM port now leads elsewhere.
  void mappingChanged();

 private:
  void UpdateButtons();

  int comCount_;
  AdapterSource adapterSource_;
  QTreeWidget* adapters_ = nullptr;
  QTreeWidget* comPorts_ = nullptr;
  QComboBox* comChoice_ = nullptr;
  QPushButton* assign_ = nullptr;
  QPushButton* remove_ = nullptr;
  QLabel* outcome_ = nullptr;
};

}  // namespace ui
