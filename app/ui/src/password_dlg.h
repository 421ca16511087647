// CPasswordDlg, "Password Protected": asks for the target's level-4
// password. Each press of Continue hands the typed password to the engine;
// a refused one leaves the dialog open with the text selected.
#pragma once

#include <QDialog>
#include <string>

#include "dialog_template.h"
#include "engine/window_services.h"

class QLineEdit;

namespace ui {

namespace idc {
inline constexpr int kPasswordEdit = 1120;
inline constexpr int kContinue = 1;  // the dialog's OK button
inline constexpr int kCancel = 2;
}  // namespace idc

class CPasswordDlg : public QDialog, public engine::PasswordDialog {
  Q_OBJECT
 public:
  CPasswordDlg(engine::PasswordContinueHandler onContinue, QWidget* parent);
  ~CPasswordDlg() override;

  const std::string& Password() const override { return password_; }
  engine::MessageBoxAnswer ShowMessageBox(const engine::MessageBoxRequest& box) override;

  QWidget* Control(int id) const { return controls_.Get(id); }

 public slots:
  // Continue: moves the edit box's text into the password and runs the
  // handler; closes only when it accepts.
  void accept() override;

 private:
  engine::PasswordContinueHandler onContinue_;
  DialogControls controls_;
  QLineEdit* edit_ = nullptr;
  std::string password_;
};

}  // namespace ui
