/*
 * Holds the main window's layout as a constant table that MainDialogTemplate hands out. Each entry
 * gives a control's id, kind, initial text, position and size, and for pictures the artwork to
 * show first. The table is fixed at compile time and shared by reference.
 */
#include "main_template.h"

#include "artwork.h"

namespace ui {
namespace {

using K = ControlKind;

// kNoId marks controls nothing looks up by id: the brand picture, the "Target" caption and the box
// around the counters. The animation starts at kFirstAnimationFrame and both icons at their
// not-chosen images; the step-2 label starts with the port, rack and slot text.
constexpr ControlEntry kControls[] = {
    {idc::kComPortLabel, K::Label, "&COM Port", 147, 100, 32, 8},
    {idc::kComPort, K::DropDownList, "", 147, 110, 40, 50},
    {idc::kRackLabel, K::Label, "&Rack", 192, 100, 18, 8},
    {idc::kRack, K::DropDownList, "", 192, 110, 35, 168},
    {idc::kSlotLabel, K::Label, "&Slot", 232, 100, 13, 8},
    {idc::kSlot, K::DropDownList, "", 232, 110, 35, 163},
    {idc::kAdvanced, K::CheckBox, "&Advanced", 277, 5, 49, 10},
    {idc::kHelp, K::PushButton, "&Help", 277, 20, 50, 14},
    {idc::kSettings, K::DefaultPushButton, "S&ettings", 277, 40, 50, 14},
    {idc::kAnimation, K::Picture, "", 277, 60, 49, 49, kFirstAnimationFrame},
    {idc::kUpdate, K::PushButton, "&Update", 277, 115, 50, 14},
    {idc::kQuit, K::PushButton, "&Quit", 277, 135, 50, 14},
    {kNoId, K::Picture, "", 0, 0, 140, 130, kBrandPicture},
    {idc::kStepsGroup, K::GroupBox, kGroupTitleBasic, 147, 20, 120, 75},
    {idc::kStep1, K::Label, "1. Connect a serial cable from\r\n    your PC to the target device.", 155,
     33, 100, 16},
    {idc::kStep2, K::Label, kStep2PortRackSlot, 155, 55, 102, 16},
    {idc::kStep3, K::Label, "3. Click on the Update button.", 155, 79, 96, 8},
    {idc::kDatFrame, K::BlackFrame, "", 150, 35, 30, 25, 0, true},
    {idc::kEmfFrame, K::BlackFrame, "", 150, 63, 30, 25, 0, true},
    {idc::kDatIcon, K::ClickablePicture, "", 155, 37, 19, 21, kDatNotChosen},
    {idc::kEmfIcon, K::ClickablePicture, "", 155, 66, 21, 18, kEmfNotChosen},
    {idc::kHint, K::Label,
     "Click on these icons to choose the firmware files.\r\n\r\nPosition the mouse over these "
     "icons to get the path of the selected files.",
     183, 34, 82, 56},
    {kNoId, K::Label, "Target", 147, 5, 23, 8},
    {idc::kTargetText, K::SunkenLabel, "", 172, 5, 95, 10},
    {kNoId, K::GroupBox, "", 147, 125, 120, 29},
    {idc::kBlocksLabel, K::Label, "Blocks:", 152, 134, 24, 8},
    {idc::kBlocks, K::Label, "9999/9999", 152, 142, 44, 8},
    {idc::kBytesLabel, K::Label, "Bytes:", 197, 134, 20, 8},
    {idc::kBytes, K::Label, "9999999/9999999", 197, 142, 65, 8},
    {idc::kStatusLine, K::SunkenLabel, "Waiting for target to verify firmware ... ", 0, 157, 140,
     10},
    {idc::kProgress, K::ProgressBar, "", 140, 157, 175, 10},
    {idc::kPercent, K::SunkenCenteredLabel, "100%", 315, 157, 21, 10},
};

constexpr DialogTemplate kTemplate = {kProgramCaption, 337, 167, kControls};

}  // namespace

// The reference points at a static table, so it stays valid for the whole run.
const DialogTemplate& MainDialogTemplate() { return kTemplate; }

}  // namespace ui
