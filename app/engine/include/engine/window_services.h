// Everything the update engine needs from the user interface. The main
// window, the headless front end and the tests each implement it; the engine
// does not know which one it serves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/message_box.h"
#include "engine/update_result.h"
#include "engine/window_messages.h"

namespace engine {

// Cursor shapes of SetBusyCursor.
inline constexpr int32_t kCursorArrow = 0;
inline constexpr int32_t kCursorHourglass = 1;
inline constexpr int32_t kCursorArrowHourglass = 2;

// The shape SetBusyCursor shows: one outside 0 to 2 counts as the arrow.
int32_t CursorShapeOrArrow(int32_t shape);

// The slot number GetSelectedSlot gives for the rack and slot lists'
// selected indexes: the main rack (index 0) numbers its slots from 1.
int32_t SlotNumberFromLists(int32_t rackIndex, int32_t slotIndex);

// Texts of the level-4 password dialog.
inline constexpr const char* kPasswordDialogTitle = "Password Protected";
inline constexpr const char* kPasswordDialogHeading = "TARGET IS PASSWORD PROTECTED";
inline constexpr const char* kPasswordDialogText =
    "Currently, a password is set at level 4.\n\n"
    "Please specify this password for the firmware update process to continue.";
inline constexpr const char* kPasswordDialogLabel = "&Level 4 Password";
inline constexpr const char* kPasswordDialogContinue = "&Continue";
inline constexpr const char* kPasswordDialogCancel = "Cancel";

// The password dialog as its Continue handler sees it.
class PasswordDialog {
 public:
  virtual ~PasswordDialog() = default;
  // The edit box's text, moved into the dialog's string by Continue.
  virtual const std::string& Password() const = 0;
  // Shows a message box owned by the password dialog; blocks until answered.
  virtual MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& box) = 0;
};

// Run by the dialog's Continue button. kOk: the dialog closes as Continue.
// Anything else: it stays open with the edit box's whole text selected.
using PasswordContinueHandler = std::function<UpdateResult(PasswordDialog&)>;

enum class PasswordDialogEnd { Continue, Cancel };

class WindowServices {
 public:
  virtual ~WindowServices() = default;

  // Posts one of the four update messages to the main window; never waits.
  virtual void PostUpdateMessage(PostedMessage message) = 0;
  // Sets the main window's cursor (kCursor...).
  virtual void SetBusyCursor(int32_t shape) = 0;
  // Index of the rack list's selection (0 = "Main").
  virtual int32_t GetSelectedRack() = 0;
  // Slot number as SlotNumberFromLists gives it.
  virtual int32_t GetSelectedSlot() = 0;
  // Shows a message box owned by the main window; blocks until answered.
  virtual MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& box) = 0;
  // Runs the level-4 password dialog modally, its edit box empty at the
  // start, calling onContinue for each press of Continue.
  virtual PasswordDialogEnd RunPasswordDialog(const PasswordContinueHandler& onContinue) = 0;
  // The time-out of the given index in milliseconds (ConnectionSettings).
  virtual int32_t GetTimeoutMs(int32_t index) = 0;
};

}  // namespace engine
