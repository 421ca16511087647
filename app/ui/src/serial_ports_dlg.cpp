/*
 * Builds the Serial Ports dialog in code: a list of adapters, a COM port choice with Assign and
 * Remove buttons, a list of COM ports and where they lead, and a line reporting the last outcome.
 * Refresh rebuilds both lists from the adapter source and the current mappings, keeping the
 * selected adapter by the device node each row stores under kNodeRole. Assign and Remove change a
 * mapping through the serial layer, report the result, refresh, and emit mappingChanged only on
 * success. The buttons are enabled from the selection and from the chosen port's current route.
 */
#include "serial_ports_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "help_viewer.h"
#include "serial/port_list.h"
#include "serial/port_mapping.h"
#include "serial/udev_adapters.h"

namespace ui {
namespace {

// Column positions of the two lists; they must match the header order given to MakeList.
enum AdapterColumn { kAdapterName, kAdapterDevice, kAdapterComPorts, kAdapterState };
enum ComColumn { kComName, kComDestination, kComLink };

// The adapter's device node, on its row.
constexpr int kNodeRole = Qt::UserRole + 1;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Joins the COM names of the numbers with ", "; an empty vector gives an empty string.
QString ComNames(const std::vector<int>& numbers) {
  QStringList names;
  for (int n : numbers) names << Text(serial::ComName(n));
  return names.join(QStringLiteral(", "));
}

QTreeWidget* MakeList(const QStringList& headers, QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setHeaderLabels(headers);
  list->setRootIsDecorated(false);
  list->setAllColumnsShowFocus(true);
  list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return list;
}

}  // namespace

CSerialPortsDlg::CSerialPortsDlg(int comCount, QWidget* parent, AdapterSource adapters)
    : QDialog(parent),
      comCount_(comCount),
      adapterSource_(adapters ? std::move(adapters) : AdapterSource(serial::ListAdapters)) {
  setWindowTitle(QString::fromUtf8(kSerialPortsCaption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Serial adapters found on this computer:"), this));
  adapters_ = MakeList({tr("Adapter"), tr("Device"), tr("COM port"), tr("State")}, this);
  layout->addWidget(adapters_);

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(tr("COM port:"), this));
  comChoice_ = new QComboBox(this);
  // Item index i stands for COM port i + 1, which is why the handlers add 1 to currentIndex.
  for (int n = 1; n <= comCount_; ++n) comChoice_->addItem(Text(serial::ComName(n)));
  row->addWidget(comChoice_);
  assign_ = new QPushButton(tr("&Assign selected adapter"), this);
  remove_ = new QPushButton(tr("&Remove mapping"), this);
  row->addWidget(assign_);
  row->addWidget(remove_);
  row->addStretch();
  layout->addLayout(row);

  comPorts_ = MakeList({tr("COM port"), tr("Leads to"), tr("Link")}, this);
  layout->addWidget(comPorts_);
  outcome_ = new QLabel(this);
  outcome_->setWordWrap(true);
  layout->addWidget(outcome_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(assign_, &QPushButton::clicked, this, &CSerialPortsDlg::AssignSelected);
  connect(remove_, &QPushButton::clicked, this, &CSerialPortsDlg::RemoveMapping);
  connect(adapters_, &QTreeWidget::itemSelectionChanged, this, &CSerialPortsDlg::UpdateButtons);
  // Both a new adapter selection and a new COM choice can change which buttons apply.
  connect(comChoice_, &QComboBox::currentIndexChanged, this, &CSerialPortsDlg::UpdateButtons);
  // The help key opens the help at the serial ports topic, usable beside this modal dialog.
  connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
          [] { ShowHelp(kHelpTopicSerialPorts); });
  Refresh();
}

void CSerialPortsDlg::Refresh() {
  // Read before clear(), which deletes the items and with them the selection.
  const QString selected = SelectedNode();
  const std::vector<serial::SerialAdapter> adapters = adapterSource_();
  adapters_->clear();
  for (const serial::ListedAdapter& l : serial::ListAdapterPorts(adapters)) {
    auto* item = new QTreeWidgetItem(adapters_);
    item->setText(kAdapterName, Text(serial::AdapterTitle(l.adapter)));
    // Shows the by-id path when the adapter has one, else the device node.
    item->setText(kAdapterDevice, Text(l.adapter.byId.empty() ? l.adapter.node : l.adapter.byId));
    item->setText(kAdapterComPorts, ComNames(l.comNumbers));
    item->setText(kAdapterState, Text(serial::CauseText(l.diagnosis)));
    item->setToolTip(kAdapterState, Text(serial::RemedyText(l.diagnosis)));
    item->setData(kAdapterName, kNodeRole, Text(l.adapter.node));
    // Rows are matched by node rather than position, so the selection survives a reordered list.
    if (Text(l.adapter.node) == selected) adapters_->setCurrentItem(item);
  }
  // The placeholder row has no flags, so it cannot be selected and SelectedNode stays empty.
  if (adapters.empty()) {
    auto* none = new QTreeWidgetItem(adapters_);
    none->setText(kAdapterName, tr("No serial adapter found. Plug one in; it appears here."));
    none->setFlags(Qt::NoItemFlags);
  }
  comPorts_->clear();
  for (const serial::ListedCom& com : serial::ListComPorts(1, comCount_, adapters, serial::PortProbe::LookOnly)) {
    auto* item = new QTreeWidgetItem(comPorts_);
    item->setText(kComName, Text(serial::ComName(com.route.number)));
    item->setText(kComDestination, Text(serial::DestinationText(com)));
    // The link column is filled only for mapped routes.
    item->setText(kComLink, Text(com.route.mapped ? com.route.linkTarget : std::string()));
  }
  // Rebuilding may have dropped the selection, so the buttons are checked again.
  UpdateButtons();
}

QString CSerialPortsDlg::SelectedNode() const {
  const QTreeWidgetItem* item = adapters_->currentItem();
  // A current item that is not selected gives empty, which keeps Assign disabled.
  return item != nullptr && item->isSelected() ? item->data(kAdapterName, kNodeRole).toString()
                                               : QString();
}

void CSerialPortsDlg::UpdateButtons() {
  assign_->setEnabled(!SelectedNode().isEmpty());
  // Remove is enabled only when the chosen port already has a mapping.
  remove_->setEnabled(serial::RouteOf(comChoice_->currentIndex() + 1).mapped);
}

void CSerialPortsDlg::AssignSelected() {
  const QString node = SelectedNode();
  // Guards direct calls; the button itself is disabled in this case.
  if (node.isEmpty()) return;
  const int number = comChoice_->currentIndex() + 1;
  std::string linkedTo;
  // On success MapPort writes the port's new link target into linkedTo, which the message shows.
  const serial::MapResult result = serial::MapPort(number, node.toStdString(), &linkedTo);
  outcome_->setText(result == serial::MapResult::Ok
                        ? Text(serial::ComName(number) + " now leads to " + linkedTo + ".")
                        : Text("Cannot assign " + serial::ComName(number) + ": " +
                               serial::MapResultText(result) + "."));
  // Refresh runs on failure too, so the lists show the mappings as they now stand.
  Refresh();
  if (result == serial::MapResult::Ok) emit mappingChanged();
}

void CSerialPortsDlg::RemoveMapping() {
  const int number = comChoice_->currentIndex() + 1;
  const serial::MapResult result = serial::UnmapPort(number);
  outcome_->setText(result == serial::MapResult::Ok
                        ? Text(serial::ComName(number) + " is no longer mapped.")
                        : Text("Cannot remove the mapping of " + serial::ComName(number) + ": " +
                               serial::MapResultText(result) + "."));
  // Even a failed unmap refreshes the lists and the buttons.
  Refresh();
  if (result == serial::MapResult::Ok) emit mappingChanged();
}

}  // namespace ui
