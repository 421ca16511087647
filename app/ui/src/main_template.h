// The main window's template: its controls, their ids and texts, and the
// string resources it uses.
#pragma once

#include <array>

#include "dialog_template.h"

namespace ui {

namespace idc {
inline constexpr int kUpdate = 1000;
inline constexpr int kComPort = 1001;
inline constexpr int kComPortLabel = 1002;
inline constexpr int kRack = 1003;
inline constexpr int kRackLabel = 1004;
inline constexpr int kSlotLabel = 1005;
inline constexpr int kSlot = 1006;
inline constexpr int kStepsGroup = 1007;
inline constexpr int kStep1 = 1008;
inline constexpr int kStep2 = 1009;
inline constexpr int kStep3 = 1010;
inline constexpr int kProgress = 1014;
inline constexpr int kPercent = 1015;
inline constexpr int kStatusLine = 1024;
inline constexpr int kTargetText = 1025;
inline constexpr int kDatIcon = 1028;
inline constexpr int kEmfIcon = 1031;
inline constexpr int kAdvanced = 1044;
inline constexpr int kAnimation = 1058;
inline constexpr int kSettings = 1062;
inline constexpr int kHint = 1064;
inline constexpr int kQuit = 1065;
inline constexpr int kBlocksLabel = 1082;
inline constexpr int kBytesLabel = 1083;
inline constexpr int kBlocks = 1084;
inline constexpr int kBytes = 1085;
inline constexpr int kHelp = 1086;
inline constexpr int kDatFrame = 1110;
inline constexpr int kEmfFrame = 1112;
}  // namespace idc

// String resources of the main window.
inline constexpr const char* kAboutMenuText = "&About Tessaran...";  // 101
inline constexpr const char* kStep2PortOnly = "2. Select the COM port.";  // 102
inline constexpr const char* kStep2PortRackSlot =
    "2. Select the COM port and the\r\n    rack and slot of the target.";  // 103

inline constexpr const char* kProgramCaption = "Tessaran";
inline constexpr const char* kGroupTitleBasic = "Steps to Update Firmware";
inline constexpr const char* kGroupTitleAdvanced = "Firmware File Selection";

// The lists' items as the template gives them.
inline constexpr std::array<const char*, 4> kComPortItems = {"COM1", "COM2", "COM3", "COM4"};
inline constexpr std::array<const char*, 8> kRackItems = {"Main", "1", "2", "3",
                                                          "4",    "5", "6", "7"};
inline constexpr std::array<const char*, 10> kSlotItems = {"1", "2", "3", "4", "5",
                                                           "6", "7", "8", "9", "10"};
// The first entry of the Rack list names the main rack, rack 0.
inline constexpr const char* kMainRackName = "Main";

const DialogTemplate& MainDialogTemplate();

}  // namespace ui
