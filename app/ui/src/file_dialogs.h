// The file-open dialogs that choose the firmware: CDatFileDialog for the DAT
// descriptor, CEmfFileDialog for the directory of the EMF files (by one of
// them). Each checks the user's choice before it closes, writing straight
// into the main window's descriptor, and refuses a bad one with a message,
// staying open.
#pragma once

#include <QFileDialog>
#include <string>

namespace firmware {
class FirmwareDescriptor;
}

namespace ui {

inline constexpr const char* kDatDialogTitle = "Select DAT File";
inline constexpr const char* kEmfDialogTitle = "Select EMF File";
inline constexpr const char* kDatFilter = "DAT Files (*.dat)|*.dat|All Files (*.*)|*.*||";

// "EMF File (<name>)|<name>||".
std::string EmfFilter(const std::string& emfFileName);

// An open dialog for one existing file whose confirmation runs a check.
class ConfirmingFileDialog : public QFileDialog {
  Q_OBJECT
 public:
  ConfirmingFileDialog(QWidget* parent, const char* title, const std::string& filter);

  // The check of a confirmed file (its full path): true accepts it and the
  // dialog closes; false keeps the dialog open.
  virtual bool OnFileNameOK(const QString& path) = 0;

  // Runs the check on a confirmed file before closing.
  void accept() override;

 protected:
  // The "File Error" message, owned by this dialog.
  void ShowFileError(const std::string& text, const std::string& detail = {});
};

class CDatFileDialog : public ConfirmingFileDialog {
  Q_OBJECT
 public:
  CDatFileDialog(firmware::FirmwareDescriptor& descriptor, QWidget* parent);
  // Parses the file and looks for the EMF files beside it; accepts any valid
  // descriptor, whatever the EMF files.
  bool OnFileNameOK(const QString& path) override;

 private:
  firmware::FirmwareDescriptor& descriptor_;
};

class CEmfFileDialog : public ConfirmingFileDialog {
  Q_OBJECT
 public:
  // Lists only files named like the descriptor's first EMF file.
  CEmfFileDialog(firmware::FirmwareDescriptor& descriptor, QWidget* parent);
  // Checks the EMF set in the file's directory; accepts a complete set.
  bool OnFileNameOK(const QString& path) override;

 private:
  firmware::FirmwareDescriptor& descriptor_;
};

}  // namespace ui
