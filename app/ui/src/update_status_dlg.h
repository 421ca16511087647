// CUpdateStatusDlg, "Firmware Update Status": the failure message of an
// update run and the major and minor codes of the last exchange.
#pragma once

#include <QDialog>
#include <QString>

#include "dialog_template.h"
#include "engine/result_texts.h"

namespace ui {

namespace idc {
inline constexpr int kMajorCode = 1087;
inline constexpr int kMinorCode = 1088;
inline constexpr int kFailureText = 1086;
}  // namespace idc

inline constexpr const char* kStatusDialogCaption = "Firmware Update Status";

class CUpdateStatusDlg : public QDialog {
  Q_OBJECT
 public:
  // Composes the texts from the run's result and the last exchange's status.
  CUpdateStatusDlg(const engine::FailureInputs& inputs, QWidget* parent);

  const engine::FailureTexts& Texts() const { return texts_; }
  // What the fixed texts cannot tell (why the COM port failed), shown as
  // the failure text's tooltip so that the specified texts stay as they are.
  void SetDetail(const QString& detail);
  QWidget* Control(int id) const { return controls_.Get(id); }

 private:
  engine::FailureTexts texts_;
  DialogControls controls_;
};

}  // namespace ui
