// Where the target finds things in a request mailbox, and where it puts its
// answers in a reply mailbox and reply text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zvpsim::layout {

using Mailbox = std::array<uint8_t, 32>;

// Bytes 12-15 address the request: the CPU's ordinary services, its boot
// and FLASH services, or a module through an open gateway (the handle).
inline constexpr std::size_t kAddressOffset = 12;
inline constexpr std::size_t kAddressSize = 4;
inline constexpr std::array<uint8_t, kAddressSize> kCpuAddress = {0x10, 0x0A, 0x00, 0x00};
inline constexpr std::array<uint8_t, kAddressSize> kBootAddress = {0x10, 0x3E, 0x00, 0x00};

inline constexpr std::size_t kCodeOffset = 18;      // service code
inline constexpr std::size_t kArgumentOffset = 19;  // first argument byte

// Service codes.
inline constexpr uint8_t kCodeParameters = 0x00;    // SetZvpParameters ('M'), SetFlashParameters ('F')
inline constexpr uint8_t kCodeEnterBoot = 0x01;
inline constexpr uint8_t kCodeReturnName = 0x03;    // program name (CPU address), target type (other)
inline constexpr uint8_t kCodeSession = 0x20;       // argument 2 = Logon, 3 = Logoff
inline constexpr uint8_t kCodePrivilege = 0x21;
inline constexpr uint8_t kCodePlcState = 0x23;
inline constexpr uint8_t kCodeClearLogic = 0x37;
inline constexpr uint8_t kCodeClearFaults = 0x39;
inline constexpr uint8_t kCodeControlInfo = 0x43;
inline constexpr uint8_t kCodeOpenGateway = 0x62;
inline constexpr uint8_t kCodeCloseGateway = 0x64;
inline constexpr uint8_t kCodeChangeBaud = 0xFF;

inline constexpr uint8_t kSessionLogon = 2;
inline constexpr uint8_t kSessionLogoff = 3;
inline constexpr uint8_t kFlashFrameType = 'F';  // tells SetFlashParameters from SetZvpParameters

// ChangePrivilegeLevel: level in 19, password in 20-26; granted level in reply byte 27.
inline constexpr std::size_t kPasswordOffset = 20;
inline constexpr std::size_t kPasswordSize = 7;
inline constexpr std::size_t kGrantedLevelOffset = 27;
inline constexpr uint8_t kLevelQuery = 255;  // asks for no change

// EnterBootMode: the keyword in 19-22; boot status in reply byte 20.
inline constexpr std::size_t kKeywordOffset = 19;
inline constexpr std::array<uint8_t, 4> kBootKeyword = {'Q', 'V', 'X', 'J'};
inline constexpr std::size_t kBootStatusOffset = 20;

// ChangeTargetBaud: codes in 19, 20, 21; modem turnaround time in 23-24.
inline constexpr std::size_t kBaudCodeOffset = 19;
inline constexpr std::size_t kParityCodeOffset = 20;
inline constexpr std::size_t kStopBitsCodeOffset = 21;
inline constexpr std::size_t kTurnaroundOffset = 23;

// OpenGateway: rack and slot word in 28-29 (rack bits 0-3, slot bits 4-8);
// CloseGateway: the handle in 19-22. The reply text of OpenGateway is four
// 16-bit words, the handle first.
inline constexpr std::size_t kRackSlotOffset = 28;
inline constexpr uint16_t kRackMask = 0x000F;
inline constexpr int kSlotShift = 4;
inline constexpr uint16_t kSlotMask = 0x001F;
inline constexpr std::size_t kCloseHandleOffset = 19;
inline constexpr std::size_t kGatewayTextSize = 8;
inline constexpr std::size_t kGatewayWordOffset = 4;

// ReturnControlInfo: CPU type in reply text bytes 8 and 9, CPU state in the
// high four bits of reply mailbox byte 31.
inline constexpr std::size_t kControlInfoTextSize = 12;
inline constexpr std::size_t kCpuTypeMajorOffset = 8;
inline constexpr std::size_t kCpuTypeMinorOffset = 9;
inline constexpr std::size_t kCpuStateOffset = 31;
inline constexpr int kCpuStateShift = 4;

// ReturnProgramName: two bytes, then the NUL-terminated name.
inline constexpr std::size_t kProgramNameTextOffset = 2;

// ReturnTargetType in the mailbox form: bytes 18-31.
inline constexpr std::size_t kMailboxTypeOffset = 18;
inline constexpr std::size_t kMailboxTypeSize = 14;

// Reply mailbox type of a plain reply (anything but 0x94 and 0xD1).
inline constexpr uint8_t kTypePlainReply = 0xD4;

}  // namespace zvpsim::layout
