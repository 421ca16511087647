#include "settings_dlg.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>

#include "dialog_template.h"
#include "help_viewer.h"
#include "settings_pages.h"
#include "tab_control.h"

namespace ui {
namespace {

using K = ControlKind;

constexpr const char* kPortTabText = "Port";
constexpr const char* kTimeoutTabText = "Timeout";

constexpr ControlEntry kControls[] = {
    {idc::kSettingsTabs, K::TabControl, "", 6, 6, 160, 142},
    {idc::kPagePlace, K::BlackFrame, "", 11, 25, 150, 118},
    {idc::kDefault, K::PushButton, "&Default", 6, 155, 50, 14},
    {idc::kSettingsCancel, K::PushButton, "Cancel", 61, 155, 50, 14},
    {idc::kSettingsOk, K::DefaultPushButton, "OK", 116, 155, 50, 14},
};

constexpr DialogTemplate kTemplate = {kSettingsCaption, 172, 175, kControls};

// The letter of Alt+letter or Alt+Shift+letter; a null character for any
// other key.
QChar AltLetter(const QKeyEvent& key) {
  const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
  if (mods != Qt::AltModifier && mods != (Qt::AltModifier | Qt::ShiftModifier)) return QChar();
  if (key.key() < Qt::Key_A || key.key() > Qt::Key_Z) return QChar();
  return QChar(key.key());
}

}  // namespace

CSettingsDlg::CSettingsDlg(engine::ConnectionSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  controls_ = BuildDialog(*this, kTemplate);
  tabControl_ = controls_.As<TabControl>(idc::kSettingsTabs);
  Tabs().addTab(QString::fromUtf8(kPortTabText));
  Tabs().addTab(QString::fromUtf8(kTimeoutTabText));
  connect(&Tabs(), &QTabBar::currentChanged, this, &CSettingsDlg::OnTabChanged);
  connect(controls_.As<QPushButton>(idc::kSettingsOk), &QPushButton::clicked, this,
          &CSettingsDlg::accept);
  connect(controls_.As<QPushButton>(idc::kSettingsCancel), &QPushButton::clicked, this,
          &CSettingsDlg::reject);
  connect(controls_.As<QPushButton>(idc::kDefault), &QPushButton::clicked, this,
          &CSettingsDlg::OnDefault);
  connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
          &CSettingsDlg::OnHelp);
}

CSettingsDlg::~CSettingsDlg() = default;

QTabBar& CSettingsDlg::Tabs() const { return tabControl_->Tabs(); }

SettingsPage* CSettingsDlg::ShownPage() const {
  if (shownTab_ == kPortTab) return portPage_;
  return timeoutPage_;
}

void CSettingsDlg::showEvent(QShowEvent* event) {
  if (portPage_ == nullptr) Open();
  QDialog::showEvent(event);
}

void CSettingsDlg::Open() {
  QSignalBlocker quiet(&Tabs());
  Tabs().setCurrentIndex(kPortTab);
  // The pages take the placeholder's place; the placeholder is not shown.
  QWidget* place = controls_.Get(idc::kPagePlace);
  place->hide();
  portPage_ = new CPortSettingsPage(this);
  timeoutPage_ = new CTimeoutSettingsPage(this);
  for (QWidget* page : {static_cast<QWidget*>(portPage_), static_cast<QWidget*>(timeoutPage_)}) {
    page->move(place->pos());
  }
  portPage_->ShowSettings(settings_);
  timeoutPage_->ShowSettings(settings_);
  ChainFocus();
  // The keys reach the dialog's filter whichever control has the focus.
  installEventFilter(this);
  for (QWidget* w : findChildren<QWidget*>()) {
    if (w->focusPolicy() != Qt::NoFocus) w->installEventFilter(this);
  }
  ShowPage(kPortTab);
  portPage_->ConnectBaudList()->setFocus(Qt::OtherFocusReason);
}

// Tab order: the tabs, the controls of the page shown, Default, Cancel, OK,
// and round to the tabs; the hidden page is passed over.
void CSettingsDlg::ChainFocus() {
  QList<QWidget*> chain{&Tabs()};
  chain << portPage_->FocusControls() << timeoutPage_->FocusControls();
  chain << Control(idc::kDefault) << Control(idc::kSettingsCancel) << Control(idc::kSettingsOk);
  for (qsizetype i = 0; i + 1 < chain.size(); ++i) QWidget::setTabOrder(chain[i], chain[i + 1]);
}

QWidget* CSettingsDlg::MnemonicTarget(QChar letter) const {
  if (SettingsPage* page = ShownPage()) {
    for (QLabel* label : page->findChildren<QLabel*>()) {
      if (label->buddy() != nullptr && MnemonicOf(label->text()) == letter) return label->buddy();
    }
  }
  for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
    if (MnemonicOf(button->text()) == letter) return button;
  }
  return nullptr;
}

bool CSettingsDlg::eventFilter(QObject* watched, QEvent* event) {
  const bool override = event->type() == QEvent::ShortcutOverride;
  if (!override && event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const QChar letter = AltLetter(*static_cast<QKeyEvent*>(event));
  QWidget* target = letter.isNull() ? nullptr : MnemonicTarget(letter);
  if (target == nullptr) return QDialog::eventFilter(watched, event);
  if (override) {
    // Taken here as a key press, not as a shortcut of the labels.
    event->accept();
    return true;
  }
  if (auto* button = qobject_cast<QPushButton*>(target)) {
    if (button->isEnabled()) button->click();
  } else {
    // An edit gets its whole text selected.
    target->setFocus(Qt::ShortcutFocusReason);
  }
  return true;
}

void CSettingsDlg::ShowPage(int tab) {
  shownTab_ = tab;
  portPage_->setVisible(tab == kPortTab);
  timeoutPage_->setVisible(tab == kTimeoutTab);
}

void CSettingsDlg::OnTabChanged(int tab) {
  if (portPage_ == nullptr || tab == shownTab_ || tab < 0) return;
  // The tab row shows the page being left until its check has passed.
  {
    QSignalBlocker quiet(&Tabs());
    Tabs().setCurrentIndex(shownTab_);
  }
  if (!ShownPage()->Check(settings_, this)) return;
  {
    QSignalBlocker quiet(&Tabs());
    Tabs().setCurrentIndex(tab);
  }
  ShowPage(tab);
}

void CSettingsDlg::accept() {
  if (portPage_ == nullptr || !ShownPage()->Check(settings_, this)) return;
  portPage_->StoreSettings(settings_);
  timeoutPage_->StoreSettings(settings_);
  QDialog::accept();
}

void CSettingsDlg::done(int result) {
  // Later, not at once: the key or click that closes the dialog may still be
  // on its way through a page.
  for (QWidget* page : {static_cast<QWidget*>(portPage_), static_cast<QWidget*>(timeoutPage_)}) {
    if (page == nullptr) continue;
    page->hide();
    page->deleteLater();
  }
  portPage_ = nullptr;
  timeoutPage_ = nullptr;
  QDialog::done(result);
}

void CSettingsDlg::OnDefault() {
  if (SettingsPage* page = ShownPage()) page->ShowDefaults(settings_);
}

void CSettingsDlg::OnHelp() {
  ShowHelp(shownTab_ == kPortTab ? kHelpTopicPortSettings : kHelpTopicTimeoutSettings);
}

}  // namespace ui
