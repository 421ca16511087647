// Filling the windows' drop-down lists: the main window's COM Port, Rack and
// Slot lists and the settings dialog's Parity and Stop Bits lists.
#pragma once

#include <span>

class QComboBox;

namespace ui {

// Appends `items` (UTF-8 texts) to the list, in order.
void AddItems(QComboBox& list, std::span<const char* const> items);

// Appends the numbers `first` to `last` to the list, in order.
void AddNumbers(QComboBox& list, int first, int last);

}  // namespace ui
