/*
 * Builds the password dialog from a constant control table and runs it through accept. Each press
 * of Continue copies the edit box into password_ and calls the engine's handler with the dialog
 * itself, which can read Password() and show message boxes through ShowMessageBox. Only a kOk
 * result closes the dialog.
 */
#include "password_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "artwork.h"
#include "message_boxes.h"

namespace ui {
namespace {

using K = ControlKind;

// Id of the padlock picture, used only within this dialog.
constexpr int kIcon = 1121;

const ControlEntry kControls[] = {
    {kIcon, K::Picture, "", 7, 7, 20, 20},
    {kNoId, K::Label, engine::kPasswordDialogHeading, 35, 8, 130, 8},
    {kNoId, K::Label, engine::kPasswordDialogText, 35, 22, 130, 40},
    {kNoId, K::Label, engine::kPasswordDialogLabel, 7, 68, 62, 8},
    {idc::kPasswordEdit, K::PasswordEdit, "", 72, 66, 93, 12},
    {idc::kContinue, K::DefaultPushButton, engine::kPasswordDialogContinue, 60, 86, 50, 14},
    {idc::kCancel, K::PushButton, engine::kPasswordDialogCancel, 115, 86, 50, 14},
};

const DialogTemplate kTemplate = {engine::kPasswordDialogTitle, 172, 106, kControls};

}  // namespace

CPasswordDlg::CPasswordDlg(engine::PasswordContinueHandler onContinue, QWidget* parent)
    : QDialog(parent), onContinue_(std::move(onContinue)) {
  controls_ = BuildDialog(*this, kTemplate);
  controls_.As<QLabel>(kIcon)->setPixmap(PadlockIcon());
  edit_ = controls_.As<QLineEdit>(idc::kPasswordEdit);
  connect(controls_.As<QPushButton>(idc::kContinue), &QPushButton::clicked, this,
          &CPasswordDlg::accept);
  connect(controls_.As<QPushButton>(idc::kCancel), &QPushButton::clicked, this,
          &QDialog::reject);
  edit_->setFocus();
}

// Zeroes the stored password before the string's memory is released.
CPasswordDlg::~CPasswordDlg() { std::fill(password_.begin(), password_.end(), '\0'); }

engine::MessageBoxAnswer CPasswordDlg::ShowMessageBox(const engine::MessageBoxRequest& box) {
  return ShowEngineMessageBox(this, box);
}

void CPasswordDlg::accept() {
  // Overwrites the previous attempt before the new text replaces it.
  std::fill(password_.begin(), password_.end(), '\0');
  password_ = edit_->text().toStdString();
  // Without a handler the dialog closes at once; any result other than kOk keeps it open with the
  // text selected for retyping.
  if (onContinue_ && onContinue_(*this) != engine::UpdateResult::kOk) {
    edit_->setFocus();
    edit_->selectAll();
    return;
  }
  QDialog::accept();
}

}  // namespace ui
