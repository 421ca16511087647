/*
 * Builds the failure dialog from a fixed control table, composes its texts once from the failure
 * inputs in the constructor, and fills the three empty labels through their ids; the OK button
 * accepts the dialog and the help key opens the update-status help topic.
 */
#include "update_status_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "artwork.h"
#include "help_viewer.h"

namespace ui {
namespace {

using K = ControlKind;

// The OK button's id in this dialog, apart from the idc ids; it is used only to connect the click.
constexpr int kOkButton = 1;

// Entries with kNoId are static decoration that this code never looks up; the three with idc ids
// start empty and get their text in the constructor.
constexpr ControlEntry kControls[] = {
    {kNoId, K::Picture, "", 5, 5, 20, 20, kFailureIcon},
    {kNoId, K::Label, "FIRMWARE UPDATE FAILED", 35, 8, 98, 8},
    {kNoId, K::CenteredLabel, "Error\nCodes", 6, 35, 20, 16},
    {kNoId, K::CenteredLabel, "Major", 7, 60, 18, 8},
    {idc::kMajorCode, K::SunkenCenteredLabel, "", 7, 70, 19, 10},
    {kNoId, K::CenteredLabel, "Minor", 7, 85, 18, 8},
    {idc::kMinorCode, K::SunkenCenteredLabel, "", 7, 95, 19, 10},
    {idc::kFailureText, K::BorderedLabel, "", 35, 20, 150, 85},
    {kOkButton, K::DefaultPushButton, "OK", 70, 110, 50, 14},
};

constexpr DialogTemplate kTemplate = {kStatusDialogCaption, 192, 130, kControls};

}  // namespace

CUpdateStatusDlg::CUpdateStatusDlg(const engine::FailureInputs& inputs, QWidget* parent)
    : QDialog(parent), texts_(engine::ComposeFailureTexts(inputs)) {
  // BuildDialog has to run before the As lookups below, which expect every id in the table to have
  // a control.
  controls_ = BuildDialog(*this, kTemplate);
  controls_.As<QLabel>(idc::kMajorCode)->setText(QString::fromStdString(texts_.majorText));
  controls_.As<QLabel>(idc::kMinorCode)->setText(QString::fromStdString(texts_.minorText));
  controls_.As<QLabel>(idc::kFailureText)->setText(QString::fromStdString(texts_.message));
  connect(controls_.As<QPushButton>(kOkButton), &QPushButton::clicked, this, &QDialog::accept);
  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, this, [] { ShowHelp(kHelpTopicUpdateStatus); });
}

void CUpdateStatusDlg::SetDetail(const QString& detail) {
  controls_.Get(idc::kFailureText)->setToolTip(detail);
}

}  // namespace ui
