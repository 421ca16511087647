// Dialog templates: each dialog of the program is described as a table of
// controls with their ids, texts and places in dialog units, and built from
// that table into Qt widgets.
#pragma once

#include <QString>
#include <map>
#include <span>

class QDialog;
class QWidget;

namespace ui {

class DialogUnits;

// Id of the static controls that the code never addresses.
inline constexpr int kNoId = -1;

enum class ControlKind {
  Label,                // left-aligned text, words wrapped
  CenteredLabel,        // centred text, words wrapped
  SunkenLabel,          // one line of text in a sunken frame
  SunkenCenteredLabel,  // the same, centred
  BorderedLabel,        // words wrapped inside a plain border
  GroupBox,
  CheckBox,
  PushButton,
  DefaultPushButton,
  DropDownList,         // a non-editable list that drops down
  Picture,              // an image centred in its rectangle
  ClickablePicture,     // the same, reporting clicks
  BlackFrame,           // a black rectangle outline
  ProgressBar,
  PasswordEdit,         // one line, typed characters hidden
  DigitsEdit,           // one line of digits only
  UpDown,               // arrows at the right edge of the edit before it;
                        // its own rectangle is not used
  TabControl,           // tabs over a framed area
  TitleLabel,           // a label in bold
  HorizontalLine,       // an etched line
};

struct ControlEntry {
  int id = kNoId;
  ControlKind kind = ControlKind::Label;
  // The resource text: "&" marks a mnemonic, "\r\n" or "\n" ends a line.
  const char* text = "";
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;  // for a drop-down list: the height of the opened list
  int image = 0;   // pictures: the image's resource number
  bool hidden = false;
};

struct DialogTemplate {
  const char* caption;
  int width;
  int height;
  std::span<const ControlEntry> controls;
};

// The built controls, by id.
class DialogControls {
 public:
  QWidget* Get(int id) const;
  template <typename T>
  T* As(int id) const {
    return static_cast<T*>(Get(id));
  }
  void Add(int id, QWidget* widget) { byId_[id] = widget; }

 private:
  std::map<int, QWidget*> byId_;
};

// The letter after the "&" of a control's text, upper-cased ("&&" is a
// literal ampersand); a null character when the text has no mnemonic.
QChar MnemonicOf(const QString& text);

// A resource text as Qt shows it: "\r\n" becomes "\n".
QString ResourceText(const char* text);

// Sets the dialog's frame (caption, window menu, close box), font, caption
// text and fixed size and creates its controls in
// template order (so the tab order follows the template, and later controls
// lie above earlier ones). A label with a mnemonic hands the focus to the
// next control of the template that can take it.
DialogControls BuildDialog(QDialog& dialog, const DialogTemplate& entry);

// The same for a page without a frame of its own, shown inside a dialog:
// font, fixed size and controls (the caption is not used).
DialogControls BuildPage(QWidget& page, const DialogTemplate& entry);

// The units the dialog's font gives.
DialogUnits UnitsOf(const QWidget& dialog);

}  // namespace ui
