// The file dialogs that choose the firmware: their confirmation checks with
// the three refusal messages, their filters, and the main window's DAT and
// EMF icon flows with OK and Cancel.
#include <QApplication>
#include <QFileDialog>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QLabel>
#include <QTest>

#include "file_dialogs.h"
#include "file_filter.h"
#include "firmware/firmware_descriptor.h"
#include "main_template.h"
#include "ui_harness.h"
#include "update_dlg.h"
#include "updater_app.h"

using namespace ui;
using ui_test::ModalAnswerer;
using ui_test::ReleaseOptions;
using ui_test::Sandbox;
using ui_test::AdvancedWith;
using ui_test::TextOf;

namespace {

// The whole text a refused DAT file must show; ExpectFileError compares it exactly, so any change
// to its wording, line breaks or blank lines fails the DAT tests.
const QString kDatError = QStringLiteral(
    "DAT FILE ERROR\n\nThis is an invalid firmware DAT file.\nPlease select another file.");
// The fixed text for an incomplete EMF set. The missing file's name is not part of it; it goes in
// the box's detail, which emfCheckRefusesAnIncompleteSet checks on its own.
const QString kEmfMissing = QStringLiteral(
    "EMF FILE ERROR\n\nThis directory does not contain all the\nnecessary EMF files. Please select "
    "EMF\nfiles from a different directory which\ncontains all the required files.");

// A step that confirms `path` in the file dialog, as the user's Open does.
ModalAnswerer::Step Choose(const std::string& path, QString* directorySeen = nullptr) {
  // path is captured by value and directorySeen as a pointer, so the step can run after Choose
  // returns. The QString it points to must still exist when the answerer runs the step, as
  // emfStart does in datIconThenEmfErrorThenEmfIcon.
  return [path, directorySeen](QWidget* modal) {
    auto* dialog = qobject_cast<ConfirmingFileDialog*>(modal);
    // Any other modal, such as a message box, is returned from without being touched.
    if (dialog == nullptr) return;
    // This is read before anything is typed, so it records the directory the dialog opened in. The
    // DAT and EMF flow tests compare it with the folder they expect.
    if (directorySeen != nullptr) *directorySeen = dialog->directory().absolutePath();
    // Typed into the file name box, then Open.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // If the dialog has no child with this object name, the step stops here and the dialog stays
    // open with nothing chosen.
    if (name == nullptr) return;
    // Nothing left selected in the file list from an earlier choice.
    for (auto* list : dialog->findChildren<QAbstractItemView*>()) list->clearSelection();
    // The typed name has to be the only choice. A selection left in the file list could otherwise
    // be what the dialog takes on accept.
    name->setText(QString::fromStdString(path));
    // accept() runs the dialog's confirmation check. A refused file leaves the dialog open behind
    // a refusal box, which is why the refusal tests queue OK and then a second Choose.
    dialog->accept();
  };
}

ModalAnswerer::Step Cancel() {
  // This assumes the next modal is a QDialog, such as the EMF file dialog, so use it only where a
  // dialog is due.
  return [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); };
}

void ExpectFileError(const ui_test::SeenBox& box, const QString& text) {
  // The refusal box checked as a whole: caption, exact text, warning icon, a lone OK button, and
  // an owner that is a file dialog rather than the main window.
  QCOMPARE(box.caption, QStringLiteral("File Error"));
  QCOMPARE(box.text, text);
  QCOMPARE(box.icon, QMessageBox::Warning);
  QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QVERIFY(qobject_cast<QFileDialog*>(box.owner) != nullptr);
}

}  // namespace

class FileDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { IntroduceToDesktop(*qApp); }

  void filtersInQtForm() {
    // Filter strings come as "name|patterns|" pairs. A ';' between patterns becomes a space, and
    // the empty field at "||" ends the list, so the pair after it is dropped. A space in an EMF
    // file name becomes '?', so the name stays one pattern.
    QCOMPARE(QtNameFilters(kDatFilter), QStringList({"DAT Files (*.dat)", "All Files (*)"}));
    QCOMPARE(QtNameFilters(EmfFilter("image1.emf")), QStringList({"EMF File (image1.emf)"}));
    QCOMPARE(QtNameFilters(EmfFilter("my image.emf")), QStringList({"EMF File (my?image.emf)"}));
    QCOMPARE(QtNameFilters("Images|*.a;*.b||ignored|*"), QStringList({"Images (*.a *.b)"}));
  }

  void datCheckAcceptsAValidFileWhateverItsEmfFiles() {
    Sandbox box;
    const std::string release = box.MakeDir("release");
    const std::string dat = ui_test::WriteRelease(release, {.writeEmfs = false});
    firmware::FirmwareDescriptor descriptor;
    CDatFileDialog dialog(descriptor, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select DAT File"));
    QCOMPARE(dialog.nameFilters(), QStringList({"DAT Files (*.dat)", "All Files (*)"}));
    ModalAnswerer answerer;
    // Called directly, without exec, so the check runs on a dialog that is never shown. The
    // answerer only collects any box that appears, and none should.
    QVERIFY(dialog.OnFileNameOK(QString::fromStdString(dat)));
    QVERIFY(descriptor.IsValid);
    QVERIFY(!descriptor.EmfsValid);
    // A valid DAT file is taken even without its EMF files, and EMFDir is set to the DAT file's
    // own directory.
    QCOMPARE(descriptor.EMFDir, release);
    QVERIFY(answerer.Boxes().empty());
  }

  void datCheckRefusesAnInvalidFileAndStaysOpen() {
    Sandbox box;
    const std::string good = ui_test::WriteRelease(box.MakeDir("good"));
    const std::string bad = box.MakeDir("bad") + "/firmware.dat";
    QFile file(QString::fromStdString(bad));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A line that is not a descriptor, so Parse refuses the file.
    file.write("this is not a descriptor\n");
    file.close();

    firmware::FirmwareDescriptor descriptor;
    CDatFileDialog dialog(descriptor, nullptr);
    ModalAnswerer answerer;
    // The answerer replies in order: it types the bad path, clicks OK on the refusal, then types
    // the good path in the same dialog. exec therefore ends Accepted, with exactly one box shown.
    answerer.Then(Choose(bad)).ThenAnswer(QMessageBox::Ok).Then(Choose(good));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(answerer.Boxes().size(), size_t(1));
    ExpectFileError(answerer.Boxes()[0], kDatError);
    QCOMPARE(answerer.Boxes()[0].owner, &dialog);
    QVERIFY(descriptor.IsValid);
    // The refused file never replaced the accepted one in the descriptor.
    QCOMPARE(descriptor.DATPath, good);
  }

  void emfCheckRefusesAnIncompleteSet() {
    Sandbox box;
    const std::string release = box.MakeDir("release");
    // Two EMF files are written and the second is deleted, so image1.emf exists but the set is
    // incomplete.
    const std::string dat = ui_test::WriteRelease(release, {.emfs = 2});
    QVERIFY(QFile::remove(QString::fromStdString(release + "/image2.emf")));
    firmware::FirmwareDescriptor descriptor;
    QCOMPARE(descriptor.Parse(dat), 0);
    CEmfFileDialog dialog(descriptor, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select EMF File"));
    QCOMPARE(dialog.nameFilters(), QStringList({"EMF File (image1.emf)"}));
    ModalAnswerer answerer;
    answerer.ThenAnswer(QMessageBox::Ok);
    QVERIFY(!dialog.OnFileNameOK(QString::fromStdString(release + "/image1.emf")));
    QCOMPARE(answerer.Boxes().size(), size_t(1));
    ExpectFileError(answerer.Boxes()[0], kEmfMissing);
    // The fixed text, and below it the file that is missing.
    QVERIFY2(answerer.Boxes()[0].detail.contains(QStringLiteral("image2.emf")),
             qPrintable(answerer.Boxes()[0].detail));
    QVERIFY(!descriptor.EmfsValid);
    // A refused set leaves no records counted, against 6 for the complete set in
    // emfCheckAcceptsACompleteSet. The tested directory stays in EMFDir all the same.
    QCOMPARE(descriptor.TotalRecords, 0);
    QCOMPARE(descriptor.EMFDir, release);
  }

  void emfCheckRefusesAnotherBuildNamingBoth() {
    Sandbox box;
    const std::string release = box.MakeDir("release");
    const std::string dat =
        ui_test::WriteRelease(release, {.faults = {{1, releasegen::EmfFault::WrongId}}});
    firmware::FirmwareDescriptor descriptor;
    QCOMPARE(descriptor.Parse(dat), 0);
    CEmfFileDialog dialog(descriptor, nullptr);
    ModalAnswerer answerer;
    answerer.ThenAnswer(QMessageBox::Ok);
    QVERIFY(!dialog.OnFileNameOK(QString::fromStdString(release + "/image1.emf")));
    // The EMF's id is read back from the descriptor instead of being written out, so the expected
    // message follows whatever the generator wrote. It must not be empty, or the "EMF:" line would
    // test nothing.
    const QString idText = QString::fromUtf8(descriptor.EmfAt(0)->IdText);
    QVERIFY(!idText.isEmpty());
    ExpectFileError(answerer.Boxes().at(0),
                    QStringLiteral("FIRMWARE MISMATCH\n\nThe EMF files found in this directory are\n"
                                   "incompatible with the selected DAT file.\nThe target specified "
                                   "in each of the files\nis as follows:\n\n   DAT: DEMO-1.00\n"
                                   "   EMF: ") +
                        idText +
                        QStringLiteral("\n\nPlease select either a different EMF file\nor a "
                                       "different DAT file."));
  }

  void emfCheckAcceptsACompleteSet() {
    Sandbox box;
    const std::string datDir = box.MakeDir("dat");
    const std::string emfDir = box.MakeDir("emf");
    const std::string dat = ui_test::WriteRelease(datDir, {.writeEmfs = false});
    // The EMF files sit in a different folder from the DAT file. They are still accepted because
    // they belong to the same build.
    ui_test::WriteRelease(emfDir);
    firmware::FirmwareDescriptor descriptor;
    QCOMPARE(descriptor.Parse(dat), 0);
    CEmfFileDialog dialog(descriptor, nullptr);
    ModalAnswerer answerer;
    QVERIFY(dialog.OnFileNameOK(QString::fromStdString(emfDir + "/image1.emf")));
    QVERIFY(descriptor.EmfsValid);
    QCOMPARE(descriptor.TotalRecords, 6);
    QVERIFY(answerer.Boxes().empty());
  }

  void datIconThenEmfErrorThenEmfIcon() {
    Sandbox box;
    const std::string datDir = box.MakeDir("dat");
    const std::string emfDir = box.MakeDir("emf");
    const std::string dat = ui_test::WriteRelease(datDir, {.writeEmfs = false});
    ui_test::WriteRelease(emfDir);
    CUpdateDlg dlg(ui_test::Resources());
    dlg.show();
    QCOMPARE(dlg.CurrentUiState(), UiState::UiNotReady);
    QString emfStart;
    ModalAnswerer answerer;
    // Three replies in order: choose the DAT file, click OK on the EMF notice, then choose
    // image1.emf from the other folder, recording where the EMF dialog opened.
    answerer.Then(Choose(dat)).ThenAnswer(QMessageBox::Ok).Then(Choose(emfDir + "/image1.emf", &emfStart));
    QTest::mouseClick(dlg.Control(idc::kDatIcon), Qt::LeftButton);
    QVERIFY(answerer.AllStepsDone());
    const ui_test::SeenBox& emfError = answerer.Boxes().at(0);
    QCOMPARE(emfError.caption, QStringLiteral("EMF Error"));
    // This notice is informational and belongs to the main window, unlike the warnings that belong
    // to the file dialogs.
    QCOMPARE(emfError.icon, QMessageBox::Information);
    QVERIFY(emfError.text.startsWith(QStringLiteral("NO EMF FILES FOUND\n\nThe selected firmware DAT file is valid;")));
    QVERIFY(emfError.text.endsWith(QStringLiteral("Please select the proper EMF files ...\n")));
    QCOMPARE(emfError.owner, &dlg);
    QCOMPARE(emfStart, QString::fromStdString(datDir));  // the DAT file's directory
    QCOMPARE(dlg.CurrentUiState(), UiState::UiReady);
    QCOMPARE(dlg.Descriptor().DATPath, dat);
    QCOMPARE(dlg.Descriptor().EMFDir, emfDir);
    QCOMPARE(TextOf(dlg, idc::kTargetText), QStringLiteral(" DEMO-1.00"));
  }

  void cancelledDatDialogRestoresTheFilesBefore() {
    Sandbox box;
    const std::string release = box.MakeDir("release");
    const std::string dat = ui_test::WriteRelease(release);
    const std::string other = ui_test::WriteRelease(box.MakeDir("other"), {.writeEmfs = false});
    box.SaveUser(AdvancedWith(dat, release));
    CUpdateDlg dlg(ui_test::Resources());
    QCOMPARE(dlg.CurrentUiState(), UiState::UiReady);
    QString datStart;
    ModalAnswerer answerer;
    // A valid DAT file is taken into the descriptor at once; Cancel undoes it.
    answerer.Then([&](QWidget* modal) {
      auto* dialog = qobject_cast<CDatFileDialog*>(modal);
      datStart = dialog->directory().absolutePath();
      // OnFileNameOK on a valid file changes the descriptor at once. The reject that follows must
      // bring back the earlier DAT path and EMF directory.
      QVERIFY(dialog->OnFileNameOK(QString::fromStdString(other)));
      dialog->reject();
    });
    dlg.OnDatIconClicked();
    QVERIFY(answerer.AllStepsDone());
    // The DAT dialog opens in the folder of the DAT file chosen before.
    QCOMPARE(datStart, QString::fromStdString(release));
    QCOMPARE(dlg.CurrentUiState(), UiState::UiReady);
    QCOMPARE(dlg.Descriptor().DATPath, dat);
    QCOMPARE(dlg.Descriptor().EMFDir, release);
  }

  void cancelledEmfDialogKeepsTheLastDirectoryTested() {
    Sandbox box;
    const std::string release = box.MakeDir("release");
    const std::string dat = ui_test::WriteRelease(release);
    const std::string empty = box.MakeDir("empty");
    // A zero-byte image1.emf, so the EMF dialog can pick a file, but the set is incomplete and the
    // check refuses it.
    QFile(QString::fromStdString(empty + "/image1.emf")).open(QIODevice::WriteOnly);
    box.SaveUser(AdvancedWith(dat, release));
    CUpdateDlg dlg(ui_test::Resources());
    ModalAnswerer answerer;
    answerer.Then(Choose(empty + "/image1.emf")).ThenAnswer(QMessageBox::Ok).Then(Cancel());
    dlg.OnEmfIconClicked();
    QVERIFY(answerer.AllStepsDone());
    QCOMPARE(answerer.Boxes().at(0).text, kEmfMissing);
    QCOMPARE(dlg.CurrentUiState(), UiState::UiNotReady);
    // Cancel keeps the refused folder as EMFDir and leaves the window in UiNotReady, asking for
    // EMF files again.
    QCOMPARE(dlg.Descriptor().EMFDir, empty);
    QCOMPARE(TextOf(dlg, idc::kTargetText), QStringLiteral("**NO EMF FILES FOUND**"));
    QCOMPARE(TextOf(dlg, idc::kStatusLine), QStringLiteral("Select EMF File"));
  }

  void iconsDoNothingWhileAnUpdateRuns() {
    Sandbox box;
    const std::string release = box.MakeDir("release");
    box.SaveUser(AdvancedWith(ui_test::WriteRelease(release), release));
    CUpdateDlg dlg(ui_test::Resources());
    dlg.SetUiState(UiState::UiConnecting);
    ModalAnswerer answerer;
    // While an update runs, neither icon handler opens a dialog. The short wait gives any queued
    // modal time to appear before the checks.
    dlg.OnDatIconClicked();
    dlg.OnEmfIconClicked();
    QTest::qWait(20);
    QVERIFY(answerer.Boxes().empty());
    QVERIFY(answerer.Unexpected().isEmpty());
    QCOMPARE(dlg.CurrentUiState(), UiState::UiConnecting);
  }
};

// Creates the QApplication that the file dialogs and message boxes need, then runs every private
// slot in turn.
QTEST_MAIN(FileDialogsTest)
#include "file_dialogs_test.moc"
