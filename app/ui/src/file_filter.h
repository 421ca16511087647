// File-open filters written as pairs of description and pattern separated by
// vertical bars ("DAT Files (*.dat)|*.dat|All Files (*.*)|*.*||"), turned
// into Qt's name filters.
#pragma once

#include <QStringList>
#include <string>

namespace ui {

// One name filter per pair: the description without a trailing
// parenthesised part, then the pair's patterns in parentheses. Patterns keep
// the meaning they have in such filters: "*.*" matches every file, letter
// case is ignored, and a space inside a file name matches itself.
QStringList QtNameFilters(const std::string& filter);

}  // namespace ui
