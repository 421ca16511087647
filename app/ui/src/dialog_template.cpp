/*
 * Builds Qt widgets from a dialog template. Each ControlEntry's rectangle is converted from dialog
 * units measured on the parent's font, a widget of its kind is made by MakeControl (labels through
 * MakeLabel, pictures through MakePicture) and placed, and entries with an id are recorded in
 * DialogControls for later lookup. BuildDialog and BuildPage set the dialog font before
 * BuildControls, because the units come from that font. An UpDown entry attaches to the last line
 * edit created before it instead of getting its own rectangle. Once all widgets exist, each label
 * with a mnemonic gets the next focusable control as its buddy.
 */
#include "dialog_template.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <vector>

#include "artwork.h"
#include "clickable_picture.h"
#include "dialog_units.h"
#include "digits_edit.h"
#include "tab_control.h"

namespace ui {
namespace {

// Room between a plain border and the text inside it.
constexpr int kBorderedTextMargin = 3;

// Kinds whose widgets take keyboard focus; only these can become a mnemonic label's buddy. UpDown
// is not among them, as its widget sets NoFocus.
bool TakesFocus(ControlKind kind) {
  switch (kind) {
    case ControlKind::CheckBox:
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
    case ControlKind::DropDownList:
    case ControlKind::PasswordEdit:
    case ControlKind::DigitsEdit:
    case ControlKind::TabControl:
      return true;
    default:
      return false;
  }
}

// Every label shows plain text, so a "<" in a resource text is never read as markup; the kind
// picks frame, alignment and wrapping, and any other kind (Label, TitleLabel) gets the default
// left, top, wrapped style.
QLabel* MakeLabel(const ControlEntry& entry, QWidget* parent) {
  auto* label = new QLabel(ResourceText(entry.text), parent);
  label->setTextFormat(Qt::PlainText);
  switch (entry.kind) {
    case ControlKind::CenteredLabel:
      label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
      label->setWordWrap(true);
      break;
    case ControlKind::SunkenLabel:
      label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      break;
    case ControlKind::SunkenCenteredLabel:
      label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      label->setAlignment(Qt::AlignCenter);
      break;
    case ControlKind::BorderedLabel:
      label->setFrameStyle(QFrame::Box | QFrame::Plain);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setMargin(kBorderedTextMargin);
      label->setWordWrap(true);
      break;
    default:
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setWordWrap(true);
      break;
  }
  return label;
}

QWidget* MakePicture(const ControlEntry& entry, QWidget* parent, const QSize& area) {
  QLabel* picture = entry.kind == ControlKind::ClickablePicture ? new ClickablePicture(parent)
                                                                : new QLabel(parent);
  picture->setAlignment(Qt::AlignCenter);
  picture->setPixmap(Bitmap(entry.image, area));
  return picture;
}

// rect is used here only for pictures, which need their pixel size; every other widget is placed
// by the caller. Kinds not listed, such as an UpDown with no edit before it, become a plain label.
QWidget* MakeControl(const ControlEntry& entry, QWidget* parent, const QRect& rect) {
  const QString text = ResourceText(entry.text);
  switch (entry.kind) {
    case ControlKind::GroupBox:
      return new QGroupBox(text, parent);
    case ControlKind::CheckBox:
      return new QCheckBox(text, parent);
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
      auto* button = new QPushButton(text, parent);
      button->setDefault(entry.kind == ControlKind::DefaultPushButton);
      return button;
    }
    case ControlKind::DropDownList:
      // The list is made empty; its height is set by PlaceDropDownList, not from the rectangle
      // directly.
      return new QComboBox(parent);
    case ControlKind::Picture:
    case ControlKind::ClickablePicture:
      return MakePicture(entry, parent, rect.size());
    case ControlKind::BlackFrame: {
      // Drawn in the palette's text colour, as a window frame colour would
      // be: black on a light desktop, light on a dark one, so a highlight
      // stays visible either way.
      auto* frame = new QFrame(parent);
      frame->setFrameStyle(QFrame::Box | QFrame::Plain);
      return frame;
    }
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(parent);
      bar->setTextVisible(false);
      return bar;
    }
    case ControlKind::PasswordEdit: {
      auto* edit = new QLineEdit(parent);
      edit->setEchoMode(QLineEdit::Password);
      return edit;
    }
    case ControlKind::DigitsEdit:
      return MakeDigitsEdit(parent);
    case ControlKind::TabControl:
      return new TabControl(parent);
    case ControlKind::HorizontalLine: {
      auto* line = new QFrame(parent);
      line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
      return line;
    }
    case ControlKind::TitleLabel: {
      QLabel* label = MakeLabel(entry, parent);
      QFont bold = label->font();
      bold.setBold(true);
      label->setFont(bold);
      return label;
    }
    default:
      return MakeLabel(entry, parent);
  }
}

// A drop-down list shows as one line as high as the style wants it; the
// template's height is what the opened list may cover.
void PlaceDropDownList(QComboBox& list, const QRect& rect) {
  // Example: a template rectangle 100 pixels high, a closed height of 22 and a line height of 13
  // give (100 - 22) / 13 = 6 visible items; a rectangle no taller than the closed list still
  // allows 1, and the inner max keeps a zero line height from dividing by zero.
  const int closedHeight = list.sizeHint().height();
  list.setGeometry(rect.x(), rect.y(), rect.width(), closedHeight);
  const int lineHeight = list.fontMetrics().height();
  list.setMaxVisibleItems(std::max(1, (rect.height() - closedHeight) / std::max(1, lineHeight)));
}

}  // namespace

QWidget* DialogControls::Get(int id) const {
  // An id never added gives nullptr, so As<T> on such an id gives nullptr too.
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

QChar MnemonicOf(const QString& text) {
  // The loop stops one short of the end, so a lone trailing "&" gives no mnemonic; for "Save &&
  // &Exit" the doubled pair is skipped and 'E' is returned.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] != u'&') return text[i + 1].toUpper();
    ++i;  // "&&" is a literal ampersand
  }
  return QChar();
}

QString ResourceText(const char* text) {
  QString s = QString::fromUtf8(text);
  // Only "\r\n" pairs change; a lone "\r" stays in the text.
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return s;
}

DialogUnits UnitsOf(const QWidget& dialog) { return DialogUnits(dialog.font()); }

namespace {

DialogControls BuildControls(QWidget& parent, const DialogTemplate& entry) {
  const DialogUnits units = UnitsOf(parent);
  // The fixed size uses the same units as the controls, so the parent's font must already be set,
  // as BuildDialog and BuildPage do before calling this.
  parent.setFixedSize(units.X(entry.width), units.Y(entry.height));

  DialogControls controls;
  std::vector<QWidget*> created;
  // The most recent line edit created, which a following UpDown entry attaches to; a PasswordEdit
  // counts as well as a DigitsEdit.
  QLineEdit* lastEdit = nullptr;
  for (const ControlEntry& c : entry.controls) {
    const QRect rect = units.Rect(c.x, c.y, c.width, c.height);
    QWidget* widget = nullptr;
    if (c.kind == ControlKind::UpDown && lastEdit != nullptr) {
      // The buddy has already been placed, which AttachToBuddy needs, since it splits the buddy's
      // current geometry; the UpDown entry's own rectangle is ignored.
      auto* upDown = new UpDownControl(*lastEdit, &parent);
      upDown->AttachToBuddy();
      widget = upDown;
    } else {
      widget = MakeControl(c, &parent, rect);
      // A drop-down list uses the template height only as room for its opened list; other widgets
      // take the rectangle as it is.
      if (auto* list = qobject_cast<QComboBox*>(widget)) {
        PlaceDropDownList(*list, rect);
      } else {
        widget->setGeometry(rect);
      }
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) lastEdit = edit;
    // Hidden entries are still created and recorded, so code can show them later by id.
    widget->setVisible(!c.hidden);
    // created stays index-aligned with entry.controls, which the buddy pass below relies on.
    created.push_back(widget);
    // A repeated id overwrites the earlier one, so only the last widget with that id can be looked
    // up.
    if (c.id != kNoId) controls.Add(c.id, widget);
  }

  // Mnemonic labels lead to the next control that takes the focus.
  for (size_t i = 0; i < entry.controls.size(); ++i) {
    auto* label = qobject_cast<QLabel*>(created[i]);
    if (label == nullptr || MnemonicOf(label->text()).isNull()) continue;
    // The search runs forward only and stops at the first focusable kind; a label with no
    // focusable control after it gets no buddy.
    for (size_t j = i + 1; j < entry.controls.size(); ++j) {
      if (TakesFocus(entry.controls[j].kind)) {
        label->setBuddy(created[j]);
        break;
      }
    }
  }
  return controls;
}

}  // namespace

DialogControls BuildDialog(QDialog& dialog, const DialogTemplate& entry) {
  // A modal dialog's frame: a caption with the window menu and a close box.
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  dialog.setFont(DialogFont());
  dialog.setWindowTitle(QString::fromUtf8(entry.caption));
  return BuildControls(dialog, entry);
}

DialogControls BuildPage(QWidget& page, const DialogTemplate& entry) {
  // A page gets no window flags or caption, only the font that its units are measured from.
  page.setFont(DialogFont());
  return BuildControls(page, entry);
}

}  // namespace ui
