// The serial ports in the windows program: the COM Port list's items with
// where they lead, the Serial ports dialog assigning and removing mappings,
// its menu item, and the port's cause beside a failure's fixed texts.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "com_port_destinations.h"
#include "engine/update_result.h"
#include "help_viewer.h"
#include "main_template.h"
#include "serial_ports_dlg.h"
#include "ui_harness.h"
#include "ui_state.h"
#include "update_dlg.h"
#include "update_status_dlg.h"
#include "updater_app.h"

using namespace ui;
namespace fs = std::filesystem;

namespace {

// A pseudo-terminal standing for an adapter.
class Pty {
 public:
  // Opens a master pseudo-terminal and takes its slave path. node_ stays empty unless
  // posix_openpt, grantpt and unlockpt all succeed, so callers check Node() before linking to it.
  Pty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) node_ = ::ptsname(master_);
  }
  // Closing on destruction goes through Unplug. Unplug sets master_ to -1, so an earlier explicit
  // Unplug makes this a no-op.
  ~Pty() { Unplug(); }
  const std::string& Node() const { return node_; }
  // The last path component of the slave node; the dialogs show this short name beside a COM port
  // rather than the whole path.
  QString Base() const { return QString::fromStdString(fs::path(node_).filename().string()); }
  // Closes the master. The first test relies on the destination reading "not connected" after this
  // and a refresh.
  void Unplug() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  // -1 means never opened or already closed.
  int master_ = -1;
  std::string node_;
};

// Folder under the sandbox's config home that holds one symlink per mapped COM port.
std::string PortsFolder(const ui_test::Sandbox& box) { return box.ConfigHome() + "/zvp/ports"; }

// Creates the ports folder when missing, then the link COMn pointing at `to`. The target need not
// exist, as the unplugged cases use. std::filesystem::create_symlink throws if COMn is already
// there, so each number is linked once per sandbox.
void Link(const ui_test::Sandbox& box, int n, const std::string& to) {
  fs::create_directories(PortsFolder(box));
  fs::create_symlink(to, PortsFolder(box) + "/COM" + std::to_string(n));
}

// qobject_cast gives null if the control is not a combo box; the callers dereference it unchecked.
QComboBox* ComList(const CUpdateDlg& dlg) { return qobject_cast<QComboBox*>(dlg.Control(idc::kComPort)); }

// Reads the item's data under the custom destination role, not its display text, which stays
// "COMn".
QString Destination(const CUpdateDlg& dlg, int index) {
  return ComList(dlg)->itemData(index, ComPortDestinations::kDestinationRole).toString();
}

}  // namespace

class SerialPortsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { IntroduceToDesktop(*qApp); }

  // COM1 leads to a live pty and COM2 to a path that never exists. The item texts stay "COMn"
  // while the role data carries "COMn — <name>" or "not connected".
  void comPortItemsStillReadComAndShowWhereTheyLead() {
    ui_test::Sandbox box;
    box.SaveUser(ui_test::BasicMode());
    Pty pty;
    QVERIFY(!pty.Node().empty());
    Link(box, 1, pty.Node());
    Link(box, 2, box.ConfigHome() + "/unplugged-adapter");
    CUpdateDlg dlg(ui_test::Resources());
    QComboBox* list = ComList(dlg);
    QCOMPARE(list->itemText(0), QStringLiteral("COM1"));
    QCOMPARE(list->currentText(), QStringLiteral("COM1"));
    QCOMPARE(Destination(dlg, 0), QStringLiteral("COM1 \u2014 ") + pty.Base());
    QCOMPARE(Destination(dlg, 1), QStringLiteral("COM2 \u2014 not connected"));
    // The tooltip carries the same text as the destination role.
    QCOMPARE(list->itemData(1, Qt::ToolTipRole).toString(), Destination(dlg, 1));
    // The open list is wide enough for the longest text.
    QVERIFY(list->view()->minimumWidth() > list->width());

    // The adapter pulled: the items say so once the list is refreshed, as
    // the udev monitor makes it.
    pty.Unplug();
    // The items are read again only on Refresh; without it, COM1 would keep its old destination
    // after the unplug.
    dlg.PortDestinations().Refresh();
    QCOMPARE(Destination(dlg, 0), QStringLiteral("COM1 \u2014 not connected"));
  }

  // A release is written before the window is built. The menu holds exactly two actions in this
  // order, and the Serial ports item is off in every busy state and back on at Ready.
  void menuItemBesideAboutIsDisabledDuringAnUpdate() {
    ui_test::Sandbox box;
    ui_test::WriteRelease(box.Work());
    box.SaveUser(ui_test::BasicMode());
    CUpdateDlg dlg(ui_test::Resources());
    QCOMPARE(dlg.actions().size(), 2);
    QCOMPARE(dlg.actions().at(0)->text(), QStringLiteral("&About Tessaran..."));
    QCOMPARE(dlg.actions().at(1)->text(), QStringLiteral("&Serial ports..."));
    QCOMPARE(dlg.CurrentUiState(), UiState::UiReady);
    QVERIFY(dlg.SerialPortsAction()->isEnabled());
    for (UiState state : {UiState::UiConnecting, UiState::UiTransferring, UiState::UiAborting}) {
      dlg.SetUiState(state);
      QVERIFY(!dlg.SerialPortsAction()->isEnabled());
    }
    dlg.SetUiState(UiState::UiReady);
    QVERIFY(dlg.SerialPortsAction()->isEnabled());
  }

  // The adapter list comes from the lambda, not from a scan of the system, so the pty is the only
  // adapter seen. The first argument is 4, and the no-adapter test shows four COM rows with it.
  void dialogAssignsAnAdapterAndRemovesTheMapping() {
    ui_test::Sandbox box;
    Pty pty;
    serial::SerialAdapter adapter;
    adapter.node = pty.Node();
    adapter.product = "FT232R USB UART";
    adapter.driver = "ftdi_sio";
    CSerialPortsDlg dialog(4, nullptr, [&] { return std::vector<serial::SerialAdapter>{adapter}; });
    int changes = 0;
    // Counts mappingChanged: one emission per assign and per remove, as the later compares show.
    QObject::connect(&dialog, &CSerialPortsDlg::mappingChanged, [&] { ++changes; });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QTreeWidget* adapters = dialog.Adapters();
    QCOMPARE(adapters->topLevelItemCount(), 1);
    // Column 0 is "product (short node name)" and column 2 the COM port it is mapped to, empty
    // while unmapped.
    QCOMPARE(adapters->topLevelItem(0)->text(0), QStringLiteral("FT232R USB UART (") + pty.Base() + ")");
    QCOMPARE(adapters->topLevelItem(0)->text(2), QString());
    QVERIFY2(!dialog.AssignButton()->isEnabled(), "nothing selected");
    QVERIFY2(!dialog.RemoveButton()->isEnabled(), "COM1 is not mapped");

    adapters->setCurrentItem(adapters->topLevelItem(0));
    // Zero-based index 2 is COM3, which the link and the row checks below confirm.
    dialog.ComChoice()->setCurrentIndex(2);
    QVERIFY(dialog.AssignButton()->isEnabled());
    QTest::mouseClick(dialog.AssignButton(), Qt::LeftButton);
    // Assigning writes the symlink COM3 pointing at the pty's node in the ports folder.
    QCOMPARE(fs::read_symlink(PortsFolder(box) + "/COM3").string(), pty.Node());
    QCOMPARE(changes, 1);
    QCOMPARE(dialog.Adapters()->topLevelItem(0)->text(2), QStringLiteral("COM3"));
    QCOMPARE(dialog.ComPorts()->topLevelItem(2)->text(1), QStringLiteral("FT232R USB UART (") + pty.Base() + ")");
    QVERIFY(dialog.Outcome()->text().startsWith(QStringLiteral("COM3 now leads to ")));

    QVERIFY(dialog.RemoveButton()->isEnabled());
    QTest::mouseClick(dialog.RemoveButton(), Qt::LeftButton);
    // symlink_status looks at the link itself, so a dangling link would still count. Its absence
    // shows that Remove deleted the link.
    QVERIFY(!fs::exists(fs::symlink_status(PortsFolder(box) + "/COM3")));
    QCOMPARE(changes, 2);
    QCOMPARE(dialog.ComPorts()->topLevelItem(2)->text(2), QString());
    QCOMPARE(dialog.Outcome()->text(), QStringLiteral("COM3 is no longer mapped."));
    QVERIFY(!dialog.RemoveButton()->isEnabled());
  }

  // F1 in the dialog opens the help viewer at the serial-ports topic. QuitHelp closes the viewer
  // so it does not linger into later tests.
  void helpKeyOpensTheSerialPortsTopic() {
    ui_test::Sandbox box;
    SetHelpFile(QStringLiteral(TESSARAN_HELP_SOURCE));
    CSerialPortsDlg dialog(4, nullptr, [] { return std::vector<serial::SerialAdapter>{}; });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_F1);
    QCOMPARE(ShownHelpTopic(), kHelpTopicSerialPorts);
    QuitHelp();
  }

  // With an empty adapter list, one placeholder row explains the absence. Selecting that row does
  // not enable Assign, and all four COM rows are still listed.
  void dialogWithoutAdaptersSaysSo() {
    ui_test::Sandbox box;
    CSerialPortsDlg dialog(4, nullptr, [] { return std::vector<serial::SerialAdapter>{}; });
    QCOMPARE(dialog.Adapters()->topLevelItemCount(), 1);
    QVERIFY(dialog.Adapters()->topLevelItem(0)->text(0).startsWith(QStringLiteral("No serial adapter found.")));
    dialog.Adapters()->setCurrentItem(dialog.Adapters()->topLevelItem(0));
    QVERIFY(!dialog.AssignButton()->isEnabled());
    QCOMPARE(dialog.ComPorts()->topLevelItemCount(), 4);
  }

  // COM1 leads to a missing path and COM2 to a live pty. The detail names the selected port's link
  // and cause: "missing" when the port was not opened, "device removed" after another failure.
  void failureDetailNamesThePortsCauseBesideTheFixedTexts() {
    ui_test::Sandbox box;
    box.SaveUser(ui_test::BasicMode());
    const std::string unplugged = box.ConfigHome() + "/unplugged-adapter";
    Link(box, 1, unplugged);
    Pty pty;
    Link(box, 2, pty.Node());
    CUpdateDlg dlg(ui_test::Resources());
    QCOMPARE(dlg.PortFailureDetail(engine::UpdateResult::kPortNotOpened),
             QString::fromStdString("COM1 -> " + unplugged + ": missing"));
    // A port that was open and is gone after another failure was pulled.
    QCOMPARE(dlg.PortFailureDetail(engine::UpdateResult::kStoreFailed),
             QString::fromStdString("COM1 -> " + unplugged + ": device removed"));
    // COM2 is selected: its pty still exists, so neither a failure nor kOk yields any detail.
    ComList(dlg)->setCurrentIndex(1);
    // Still there: not the cause.
    QCOMPARE(dlg.PortFailureDetail(engine::UpdateResult::kStoreFailed), QString());
    QCOMPARE(dlg.PortFailureDetail(engine::UpdateResult::kOk), QString());

    engine::FailureInputs in;
    in.result = engine::UpdateResult::kPortNotOpened;
    // The status dialog keeps its fixed text for the result in the label and puts the port detail
    // only in the label's tooltip.
    CUpdateStatusDlg status(in, &dlg);
    status.SetDetail(QStringLiteral("COM1 -> /dev/ttyUSB0: in use by process 42 (minicom)"));
    QCOMPARE(qobject_cast<QLabel*>(status.Control(idc::kFailureText))->text(),
             QStringLiteral("The selected COM port is either busy or does not exist."));
    QCOMPARE(status.Control(idc::kFailureText)->toolTip(),
             QStringLiteral("COM1 -> /dev/ttyUSB0: in use by process 42 (minicom)"));
  }
};

QTEST_MAIN(SerialPortsTest)
#include "serial_ports_test.moc"
