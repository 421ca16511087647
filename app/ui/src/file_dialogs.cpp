/*
 * Builds the DAT and EMF selection dialogs on a Qt file dialog that runs a check before a
 * confirmed choice may close it. ConfirmingFileDialog::accept calls the subclass's OnFileNameOK
 * for a single existing file. CDatFileDialog parses that file into the shared descriptor and
 * checks the EMF files in its folder; CEmfFileDialog checks the EMF files in the chosen file's
 * folder against the same descriptor. A refused choice shows a warning and the dialog stays open.
 */
#include "file_dialogs.h"

#include <QFileInfo>
#include <QMessageBox>

#include "file_filter.h"
#include "firmware/firmware_descriptor.h"
#include "firmware/firmware_paths.h"
#include "firmware/selection_messages.h"
#include "message_boxes.h"
#include "native_path.h"

namespace ui {
namespace {

// A descriptor with no first EMF entry yields an empty name, and so a filter with no pattern.
std::string FirstEmfName(const firmware::FirmwareDescriptor& descriptor) {
  const firmware::EmfFile* first = descriptor.EmfAt(0);
  return first != nullptr ? first->FileName : std::string();
}

}  // namespace

std::string EmfFilter(const std::string& emfFileName) {
  // Example: "main.emf" gives "EMF File (main.emf)|main.emf||", one description-pattern pair ended
  // by "||".
  return "EMF File (" + emfFileName + ")|" + emfFileName + "||";
}

ConfirmingFileDialog::ConfirmingFileDialog(QWidget* parent, const char* title,
                                           const std::string& filter)
    : QFileDialog(parent, QString::fromUtf8(title)) {
  // Qt's own dialog, so that the confirmation always comes through accept().
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFile);
  setNameFilters(QtNameFilters(filter));
}

void ConfirmingFileDialog::accept() {
  const QStringList files = selectedFiles();
  // One file is chosen here; names typed in quotes could make more.
  if (files.size() > 1) return;
  // Directories are entered and missing files reported by the dialog itself.
  if (files.size() == 1 && QFileInfo(files.front()).isFile() && !OnFileNameOK(files.front())) {
    return;
  }
  QFileDialog::accept();
}

void ConfirmingFileDialog::ShowFileError(const std::string& text, const std::string& detail) {
  // The box is parented to this dialog, so it appears over the dialog while the dialog stays open.
  ShowPlainMessageBox(this, QString::fromUtf8(firmware::kFileErrorCaption),
                 QString::fromStdString(text), QMessageBox::Warning, QMessageBox::Ok,
                 QString::fromStdString(detail));
}

CDatFileDialog::CDatFileDialog(firmware::FirmwareDescriptor& descriptor, QWidget* parent)
    : ConfirmingFileDialog(parent, kDatDialogTitle, kDatFilter), descriptor_(descriptor) {}

bool CDatFileDialog::OnFileNameOK(const QString& path) {
  const std::string file = ToNativePath(path);
  // Parse runs first so the EMF files checked are those the new descriptor names; only IsValid
  // decides acceptance, and CheckEmfFiles' return value is not used here.
  descriptor_.Parse(file);
  descriptor_.CheckEmfFiles(firmware::DirectoryPart(file));
  if (descriptor_.IsValid) return true;
  ShowFileError(firmware::InvalidDatFileText());
  return false;
}

CEmfFileDialog::CEmfFileDialog(firmware::FirmwareDescriptor& descriptor, QWidget* parent)
    : ConfirmingFileDialog(parent, kEmfDialogTitle, EmfFilter(FirstEmfName(descriptor))),
      descriptor_(descriptor) {}

bool CEmfFileDialog::OnFileNameOK(const QString& path) {
  std::string detail;
  // The returned code and the detail text go into the message so a failure says what is wrong;
  // acceptance is decided by the EmfsValid flag, not by the code.
  const int32_t result =
      descriptor_.CheckEmfFiles(firmware::DirectoryPart(ToNativePath(path)), &detail);
  if (descriptor_.EmfsValid) return true;
  ShowFileError(firmware::EmfCheckFailureText(result, descriptor_), detail);
  return false;
}

}  // namespace ui
