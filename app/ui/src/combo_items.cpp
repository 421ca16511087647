/*
 * Appends UTF-8 texts, or every whole number from first to last, to a drop-down list; an empty
 * span or first above last adds nothing.
 */
#include "combo_items.h"

#include <QComboBox>
#include <QString>

namespace ui {

void AddItems(QComboBox& list, std::span<const char* const> items) {
  for (const char* item : items) list.addItem(QString::fromUtf8(item));
}

void AddNumbers(QComboBox& list, int first, int last) {
  for (int number = first; number <= last; ++number) list.addItem(QString::number(number));
}

}  // namespace ui
