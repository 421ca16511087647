// The firmware files of the main window: found at start-up, switched with
// the Advanced box, chosen with the file icons.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>

#include "file_dialogs.h"
#include "firmware/firmware_paths.h"
#include "firmware/selection_messages.h"
#include "main_cues.h"
#include "main_template.h"
#include "message_boxes.h"
#include "native_path.h"
#include "ui_state.h"
#include "update_dlg.h"

namespace ui {
namespace {

// Basic mode looks for a file of this name in workDir_. It is appended with no separator added, so
// it only lands inside that folder when workDir_ ends with one.
constexpr const char* kBasicDatName = "firmware.dat";
constexpr const char* kEmfErrorCaption = "EMF Error";
// Shown only by SetStateForDat when the user picked a valid DAT file but its EMF set is not whole;
// the EMF dialog opens right after it.
constexpr const char* kNoEmfFilesText =
    "NO EMF FILES FOUND\n\nThe selected firmware DAT file is valid;\nhowever, the corresponding "
    "EMF files\ncannot be found in the same directory.\n\nValid EMF files must be selected "
    "before\nthe firmware update process can continue.\n\nPlease select the proper EMF files "
    "...\n";

// Where basic mode looked, shown as the target field's tooltip.
constexpr const char* kNoDatLookup =
    "No firmware.dat in %1 (the folder Tessaran was started in).\n"
    "Start Tessaran in the release's folder, give it the release (tessaran FOLDER),\n"
    "or tick Advanced and choose the DAT file.";
// The %1 in both lookup texts is filled by ShowBasicLookup with workDir_ in display form.
constexpr const char* kNoEmfLookup =
    "firmware.dat in %1 names EMF files that are not all there, or not whole.\n"
    "Copy the whole release into that folder, or tick Advanced and choose the files.";

// The DAT file of a release given as a file or as the folder that holds it.
QString ReleaseDatPath(const QString& path) {
  // A missing path is not a directory, so a name mistyped on the command line comes back as an
  // absolute file path and fails later, in Parse. Example: the folder "rel" gives
  // "<absolute>/rel/firmware.dat".
  const QFileInfo given(path);
  const QString absolute = given.absoluteFilePath();
  if (!given.isDir()) return absolute;
  return QDir(absolute).filePath(QString::fromUtf8(kBasicDatName));
}

// Shows the wait cursor while it lives.
class WaitCursor {
 public:
  // The override cursor is restored by the destructor, so an early return or an exception still
  // puts the normal cursor back.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// Advanced is stored as a number; any nonzero value ticks the box.
void CUpdateDlg::ApplyUserSettings(const UserSettings& s) {
  advanced_->setChecked(s.Advanced != 0);
  comPortList_->setCurrentIndex(s.ComPort);
  rackList_->setCurrentIndex(s.Rack);
  slotList_->setCurrentIndex(s.Slot);
}

// Advanced mode reloads the saved DAT path. Basic mode reads firmware.dat from workDir_ and checks
// its EMF files in that same folder.
void CUpdateDlg::LoadFirmwareFiles() {
  const UserSettings saved = LoadUserSettings(profile_, userSection_);
  ApplyUserSettings(saved);
  if (saved.Advanced != 0) {
    descriptor_.Parse(saved.DATPath);
    descriptor_.CheckEmfFiles(saved.EMFDir);
    // If the saved EMF folder no longer holds a whole set, the DAT file's own folder is tried as a
    // fallback.
    if (!descriptor_.EmfsValid) descriptor_.CheckEmfFiles(firmware::DirectoryPart(saved.DATPath));
  } else {
    descriptor_.Parse(workDir_ + kBasicDatName);
    descriptor_.CheckEmfFiles(workDir_);
  }
  SetReadyOrNotReady();
}

// The file icons and hint show only in advanced mode, and the numbered steps only in basic mode.
// Repainting at once makes the new layout visible while the wait cursor is still up for the file
// checks that follow.
void CUpdateDlg::ApplyAdvancedLayout() {
  const bool advanced = IsAdvanced();
  for (QWidget* w : std::initializer_list<QWidget*>{datIcon_, emfIcon_, hint_}) {
    w->setVisible(advanced);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{step1_, step2_, step3_}) {
    w->setVisible(!advanced);
  }
  stepsGroup_->setTitle(QString::fromUtf8(advanced ? kGroupTitleAdvanced : kGroupTitleBasic));
  repaint();
}

void CUpdateDlg::OnAdvancedClicked() {
  WaitCursor wait;
  ApplyAdvancedLayout();
  if (!IsAdvanced()) {
    // On leaving advanced mode, only choices that were valid are kept, as empty strings otherwise,
    // so that ticking Advanced again re-parses what the user had chosen.
    savedAdvancedDatPath_ = descriptor_.IsValid ? descriptor_.DATPath : std::string();
    savedAdvancedEmfDir_ = descriptor_.EmfsValid ? descriptor_.EMFDir : std::string();
    descriptor_.Parse(workDir_ + kBasicDatName);
    descriptor_.CheckEmfFiles(workDir_);
    // The file icons are hidden in basic mode, so their flashing stops.
    cues_->StopFlashing();
  } else {
    descriptor_.Parse(savedAdvancedDatPath_);
    descriptor_.CheckEmfFiles(savedAdvancedEmfDir_);
  }
  SetReadyOrNotReady();
}

// Does nothing while files cannot be chosen, i.e. during a run. The layout is switched without
// going through OnAdvancedClicked, so the basic release is not parsed first and the saved advanced
// paths are emptied.
void CUpdateDlg::OpenRelease(const QString& path) {
  if (!filesSelectable_) return;
  if (!IsAdvanced()) {
    savedAdvancedDatPath_.clear();
    savedAdvancedEmfDir_.clear();
    advanced_->setChecked(true);
    ApplyAdvancedLayout();
  }
  const QString datPath = ReleaseDatPath(path);
  const std::string file = ToNativePath(datPath);
  {
    WaitCursor wait;
    descriptor_.Parse(file);
    // EMF files are looked for only in the DAT file's folder.
    descriptor_.CheckEmfFiles(firmware::DirectoryPart(file));
  }
  if (!descriptor_.IsValid) {
    // As the DAT dialog refuses a file, with the path below the fixed text:
    // a name typed on the command line may simply be wrong.
    SetUiState(UiState::UiNotReady);
    ShowPlainMessageBox(this, QString::fromUtf8(firmware::kFileErrorCaption),
                        QString::fromStdString(firmware::InvalidDatFileText()),
                        QMessageBox::Warning, QMessageBox::Ok, datPath);
    return;
  }
  SetStateForDat(true);
}

// Only a DAT file the user actually picked (chosen true) triggers the EMF message and dialog. A
// cancelled dialog or a restored choice settles quietly as not-ready.
void CUpdateDlg::SetStateForDat(bool chosen) {
  if (!descriptor_.IsValid) {
    SetUiState(UiState::UiNotReady);
  } else if (descriptor_.EmfsValid) {
    SetUiState(UiState::UiReady);
  } else if (chosen) {
    SetUiState(UiState::UiNotReady);
    ShowPlainMessageBox(this, QString::fromUtf8(kEmfErrorCaption), QString::fromUtf8(kNoEmfFilesText),
                   QMessageBox::Information, QMessageBox::Ok);
    // OnEmfIconClicked ends with SetReadyOrNotReady, so the state left after this call comes from
    // that dialog's outcome.
    OnEmfIconClicked();
  } else {
    SetUiState(UiState::UiNotReady);
  }
}

// The tooltip is empty in advanced mode and when the release is whole. arg() is applied only to a
// non-empty text.
void CUpdateDlg::ShowBasicLookup() {
  QString where;
  if (!IsAdvanced() && !descriptor_.IsValid) {
    where = QString::fromUtf8(kNoDatLookup);
  } else if (!IsAdvanced() && !descriptor_.EmfsValid) {
    where = QString::fromUtf8(kNoEmfLookup);
  }
  targetText_->setToolTip(where.isEmpty() ? where : where.arg(FromNativePath(workDir_)));
}

void CUpdateDlg::OnDatIconClicked() {
  if (!filesSelectable_) return;
  // The dialog works directly on descriptor_, so the paths are copied before exec(). On cancel
  // they are parsed and checked again to undo whatever the dialog loaded while browsing.
  CDatFileDialog dialog(descriptor_, this);
  if (descriptor_.IsValid) {
    dialog.setDirectory(FromNativePath(firmware::DirectoryPart(descriptor_.DATPath)));
  }
  const std::string datPath = descriptor_.DATPath;
  const std::string emfDir = descriptor_.EMFDir;
  const bool chosen = dialog.exec() == QDialog::Accepted;
  if (!chosen) {
    descriptor_.Parse(datPath);
    descriptor_.CheckEmfFiles(emfDir);
  }
  SetStateForDat(chosen);
}

void CUpdateDlg::OnEmfIconClicked() {
  if (!filesSelectable_) return;
  CEmfFileDialog dialog(descriptor_, this);
  // The dialog starts in the valid EMF folder, otherwise in the valid DAT file's folder, otherwise
  // in its own default.
  if (descriptor_.EmfsValid) {
    dialog.setDirectory(FromNativePath(descriptor_.EMFDir));
  } else if (descriptor_.IsValid) {
    dialog.setDirectory(FromNativePath(firmware::DirectoryPart(descriptor_.DATPath)));
  }
  if (dialog.exec() != QDialog::Accepted) {
    // The directory the dialog tested last, if it tested any.
    const std::string emfDir = descriptor_.EMFDir;
    descriptor_.CheckEmfFiles(emfDir);
  }
  // Whether accepted or cancelled, the result comes from the descriptor's flags, not from the
  // dialog's return value.
  SetReadyOrNotReady();
}

}  // namespace ui
