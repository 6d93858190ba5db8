// The operator window's components: names, kinds, captions, labels and tab order.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextLayout>
#include <QTimer>
#include <gtest/gtest.h>

#include "testsupport/TestWindow.h"

using corvanta::TMainRateForm;
using corvanta::test::TestWindow;

namespace {

// The label that names the given box.
QString LabelOf(const QWidget* root, const QWidget* buddy) {
  // The search goes through the whole subtree of root and compares buddies by pointer, so a null
  // buddy would match the first label that has none. Callers check the box before asking.
  for (const QLabel* l : root->findChildren<QLabel*>())
    if (l->buddy() == buddy) return l->text();
  // A missing label comes back as a text no caption uses, so the comparison fails with a readable
  // message instead of crashing.
  return QStringLiteral("<no label>");
}

// Widgets of the list in the order the focus chain visits them, starting at the first.
std::vector<std::string> ChainOrder(const std::vector<QWidget*>& widgets) {
  // The list must not be empty and its object names must differ: two widgets with the same name
  // would count once, and the result would stay shorter than Names of the same list.
  std::vector<std::string> order;
  QWidget* w = widgets.front();
  // The focus chain is a ring through the window's widgets, so those not in the list are stepped
  // over. The limit of 1000 steps ends the walk when a listed widget is not in the ring; the order
  // then comes back short and the comparison fails.
  for (std::size_t steps = 0; steps < 1000 && order.size() < widgets.size(); ++steps, w = w->nextInFocusChain())
    if (std::find(widgets.begin(), widgets.end(), w) != widgets.end()) {
      const std::string name = w->objectName().toStdString();
      // After a full turn the walk meets the same widgets again; without this check the repeats
      // would fill the place of a missing one.
      if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
    }
  return order;
}

// Keeps the given order, so comparing it with ChainOrder of the same list shows whether the focus
// chain follows that list.
std::vector<std::string> Names(const std::vector<QWidget*>& widgets) {
  std::vector<std::string> names;
  for (auto* w : widgets) names.push_back(w->objectName().toStdString());
  return names;
}

}  // namespace

TEST(WindowComponents, SetupTabBoxesLabelsAndTabOrder) {
  TestWindow t;
  TMainRateForm& f = t.Start();
  struct Row {
    const char* name;
    const char* label;
  };
  const Row boxes[] = {{"ebxUserID", "UserID"},
                       {"ebxHost", "Host"},
                       {"ebxPort", "Port  (25)"},
                       {"ebxReplyTo", "Reply to"},
                       {"ebxHistorical", "Historical"},
                       {"ebxMarginal", "Marginal"},
                       {"ebxFuture", "Future"},
                       {"ebxReceiveDir", "Directory Bids Received to"},
                       {"ebxSendDir", "Directory Status Sent from"}};
  for (const auto& row : boxes) {
    auto* box = f.TabSheet1->findChild<QLineEdit*>(row.name);
    // Stops here because a null box would make LabelOf return the caption of some label without a
    // buddy.
    ASSERT_NE(box, nullptr) << row.name;
    EXPECT_EQ(LabelOf(f.TabSheet1, box).toStdString(), row.label) << row.name;
  }
  const std::pair<QPushButton*, const char*> buttons[] = {
      {f.btnEmailTest, "&Test"}, {f.btnCancel, "&Cancel"}, {f.btnApply, "&Apply"}, {f.btnRecvDir, "..."}};
  for (const auto& [button, caption] : buttons) {
    // Finding the same pointer by name under the tab shows that the button lies on this page, not
    // merely that the member is set.
    ASSERT_EQ(f.TabSheet1->findChild<QPushButton*>(button->objectName()), button);
    EXPECT_EQ(button->text().toStdString(), caption);
  }
  EXPECT_TRUE(f.btnApply->isDefault());

  std::vector<QString> groups;
  for (auto* g : f.TabSheet1->findChildren<QGroupBox*>()) groups.push_back(g->title());
  // The vectors are compared in child order, so moving a group box fails as well as renaming one.
  // The third box has an empty title.
  EXPECT_EQ(groups, (std::vector<QString>{"SMTP", "Ostrel Models", ""}));

  // The walk starts at the first entry and the chain is a ring, so this checks the order of the
  // widgets relative to each other, not which one has the focus first.
  const std::vector<QWidget*> order = {f.ebxUserID,     f.ebxHost,       f.ebxPort,     f.btnEmailTest, f.ebxReplyTo,
                                       f.ebxHistorical, f.ebxMarginal,   f.ebxFuture,   f.ebxReceiveDir,
                                       f.ebxSendDir,    f.btnCancel,     f.btnApply,    f.btnRecvDir};
  EXPECT_EQ(ChainOrder(order), Names(order));
}

TEST(WindowComponents, RateTestTabBoxesResultsAndHiddenConvert) {
  TestWindow t;
  TMainRateForm& f = t.Start();
  const std::pair<QLineEdit*, const char*> boxes[] = {
      {f.ebxPostalFrom, "From Postal"},        {f.ebxPostalTo, "To Postal - (% : US - # : Intl)"},
      {f.ebxCity, "To City / Country Code"},   {f.ebxServiceCode, "Service Level (0 ... 6)"},
      {f.ebxCharge, "Charge"},                 {f.ebxAddCharge, "Add. Charge"},
      {f.ebxExtAreaSurChg, "Ext Area SurCharge"}};
  for (const auto& [box, label] : boxes) {
    ASSERT_EQ(f.TabSheet3->findChild<QLineEdit*>(box->objectName()), box);
    EXPECT_EQ(LabelOf(f.TabSheet3, box).toStdString(), label) << box->objectName().toStdString();
  }
  // This box has no caption of its own in the table above: the label of ebxCity covers both, and
  // the width check keeps it the narrower of the two.
  ASSERT_EQ(f.TabSheet3->findChild<QLineEdit*>("ebxCountryCode"), f.ebxCountryCode);
  EXPECT_LT(f.ebxCountryCode->maximumWidth(), f.ebxCity->sizeHint().width());

  // The bill-option label is one caption that always shows as two lines.
  const QString bill = LabelOf(f.TabSheet3, f.ebxBillOpt);
  EXPECT_TRUE(bill.startsWith("Bill Opt ")) << bill.toStdString();
  EXPECT_TRUE(bill.endsWith(" [ P/P  F/C  TPB F/D SDV]"));
  // simplified() turns each run of blanks into one, so the gap before the bracket may have any
  // width while the words stay fixed.
  EXPECT_EQ(bill.simplified(), "Bill Opt [ P/P F/C TPB F/D SDV]");
  // LabelOf gives just the text; the layout below also needs the label's own font and width.
  QLabel* billLabel = nullptr;
  for (auto* l : f.TabSheet3->findChildren<QLabel*>())
    if (l->buddy() == f.ebxBillOpt) billLabel = l;
  ASSERT_NE(billLabel, nullptr);
  QTextLayout layout(bill, billLabel->font());
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  std::vector<QString> lines;
  // createLine gives an invalid line once the text is used up. The width has to be set before the
  // length is read, since setting it is what breaks the line; trimming then drops the blanks left
  // at the break.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(billLabel->width());
    lines.push_back(bill.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  EXPECT_EQ(lines, (std::vector<QString>{"Bill Opt", "[ P/P  F/C  TPB F/D SDV]"}));

  for (QLineEdit* result : {f.ebxCharge, f.ebxAddCharge, f.ebxExtAreaSurChg}) {
    EXPECT_TRUE(result->isReadOnly());
    // Keeps both Tab and a mouse click from putting the focus on a result.
    EXPECT_EQ(result->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(result->palette().color(QPalette::Base), result->palette().color(QPalette::Button));
  }
  for (QLineEdit* input : {f.ebxPostalFrom, f.ebxPostalTo, f.ebxCity, f.ebxCountryCode, f.ebxBillOpt,
                           f.ebxServiceCode})
    EXPECT_FALSE(input->isReadOnly());
  EXPECT_EQ(f.btnRateIt->text(), "&Rate It");
  EXPECT_EQ(f.Button1->text(), "Button1");
  // isHidden reads the widget's own state; isVisible would be false for any child here, as the
  // window itself is not shown.
  EXPECT_TRUE(f.Button1->isHidden());
  EXPECT_TRUE(f.ebxTestFile->isHidden());

  // Read-only results and hidden widgets belong in the list too: the chain holds them whatever
  // their focus policy or visibility.
  const std::vector<QWidget*> order = {f.ebxPostalFrom, f.ebxPostalTo,   f.ebxCity,      f.ebxCountryCode,
                                       f.ebxBillOpt,    f.ebxServiceCode, f.ebxCharge,   f.ebxAddCharge,
                                       f.ebxExtAreaSurChg, f.btnRateIt,   f.Button1,     f.ebxTestFile};
  EXPECT_EQ(ChainOrder(order), Names(order));
}

TEST(WindowComponents, WindowTabsMenusTimerTrayAndImages) {
  TestWindow t;
  TMainRateForm& f = t.Start();
  EXPECT_EQ(f.windowTitle(), "ZOV Corvanta  v2012.1.2");
  EXPECT_EQ(f.centralWidget(), f.PageControl);
  EXPECT_EQ(f.PageControl->size(), QSize(314, 351));
  EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(f.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(f.isVisible()) << "the program starts hidden";

  ASSERT_EQ(f.PageControl->count(), 3);
  const std::pair<QWidget*, const char*> tabs[] = {{f.TabSheet1, "Setup"}, {f.Debug, "Debug"}, {f.TabSheet3, "Rate Test"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.PageControl->widget(i), tabs[i].first);
    EXPECT_EQ(f.PageControl->tabText(i).toStdString(), tabs[i].second);
  }
  EXPECT_EQ(f.PageControl->currentIndex(), 0);
  EXPECT_EQ(f.Debug->findChild<QPlainTextEdit*>("mmoStatus"), f.mmoStatus);
  EXPECT_FALSE(f.mmoStatus->isReadOnly());
  EXPECT_EQ(f.mmoStatus->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(f.mmoStatus->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  // menuBar() creates an empty bar when there is none, so the lookup by name is what ties it to
  // the form's component.
  EXPECT_EQ(f.findChild<QMenuBar*>("mmuMainMenu"), f.menuBar());
  ASSERT_EQ(f.menuBar()->actions().size(), 1);
  EXPECT_EQ(f.mmuFile->title(), "&File");
  ASSERT_EQ(f.mmuFile->actions().size(), 1);
  EXPECT_EQ(f.mmuFile->actions()[0], f.mmuClose);
  EXPECT_EQ(f.mmuClose->text(), "&Close");
  ASSERT_EQ(f.pumTrayMenu->actions().size(), 2);
  EXPECT_EQ(f.pumTrayMenu->actions()[0]->text(), "&Close");
  EXPECT_EQ(f.pumTrayMenu->actions()[1]->text(), "&Restore");
  EXPECT_EQ(f.pumTrayMenu->actions()[0], f.pumClose);

  EXPECT_EQ(f.ticTrayIcon->toolTip(), "Corvanta");
  EXPECT_EQ(f.ticTrayIcon->contextMenu(), f.pumTrayMenu);
  ASSERT_EQ(f.ImageList1->Count(), 2);
  // Icons have no comparison of their own, so both are drawn to images and compared by pixels. A
  // pixmap can come out smaller than asked for, hence the size checks.
  const QImage idle = f.ImageList1->Icon(0).pixmap(16, 16).toImage();
  const QImage busy = f.ImageList1->Icon(1).pixmap(16, 16).toImage();
  EXPECT_EQ(idle.size(), QSize(16, 16));
  EXPECT_EQ(busy.size(), QSize(16, 16));
  EXPECT_NE(idle, busy);
  EXPECT_EQ(f.ticTrayIcon->icon().pixmap(16, 16).toImage(), idle);

  // Every non-visual component is there under its name.
  for (const char* name : {"tmrMain", "ticTrayIcon", "pumTrayMenu", "ImageList1", "OneInstance", "LMDBrowseDlg1"})
    EXPECT_NE(f.findChild<QObject*>(name), nullptr) << name;
  // In milliseconds: the timer's period is ten seconds.
  EXPECT_EQ(f.tmrMain->interval(), 10000);
}
