/*
 * Builds the main window in code: the File menu, three tab pages, the cycle timer, the tray and
 * the signal connections. BuildComponents drives it: the page builders create the widgets and
 * store them in members, and the connections come afterwards because they need those pointers set.
 * Qt parents own the widgets, so nothing here is deleted by hand. The window takes its final size
 * last, once its content is complete.
 */
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "rater/QtDialogs.h"
#include "rater/Rater.h"

namespace corvanta {

namespace {

// Returns the pointer with its own type, so an object can be created, named and stored in one
// expression.
template <typename T>
T* Named(T* object, const char* name) {
  object->setObjectName(QString::fromLatin1(name));
  return object;
}

QLineEdit* Edit(QWidget* parent, const char* name) { return Named(new QLineEdit(parent), name); }

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = Named(new QPushButton(QString::fromLatin1(caption), parent), name);
  // Enter on a focused button clicks that button, as on the system the window comes from.
  b->setAutoDefault(true);
  return b;
}

// A label naming its edit box (its buddy).
QLabel* Label(QWidget* parent, const char* caption, QWidget* buddy) {
  auto* l = new QLabel(QString::fromLatin1(caption), parent);
  l->setBuddy(buddy);
  return l;
}

// A result box: read-only, skipped by the tab key, in the colour of a button face.
QLineEdit* ResultBox(QWidget* parent, const char* name) {
  auto* e = Edit(parent, name);
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  // The palette is changed in a copy, which takes effect at setPalette.
  QPalette p = e->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Button));
  e->setPalette(p);
  return e;
}

// The Setup tab's three groups must fit the 351-pixel client area with the tab bar.
void Compact(QBoxLayout* page) {
  page->setContentsMargins(4, 4, 4, 4);
  page->setSpacing(4);
}
void Compact(QGridLayout* grid) {
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setVerticalSpacing(3);
}

// Links the widgets in pairs: a, b, c gives a to b, then b to c. The pairs must be made in that
// order, and the widgets must already share a window.
void ChainTabOrder(std::initializer_list<QWidget*> widgets) {
  QWidget* previous = nullptr;
  for (QWidget* w : widgets) {
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

// The bill-option label is one caption that breaks after "Bill Opt": the blanks run past the
// label's width, so the bracketed list starts the second line.
constexpr const char* kBillOptCaption = "Bill Opt                                        [ P/P  F/C  TPB F/D SDV]";
// Measured for the label's width, so it has to match the end of kBillOptCaption.
constexpr const char* kBillOptList = "[ P/P  F/C  TPB F/D SDV]";

}  // namespace

void TMainRateForm::BuildComponents() {
  setObjectName(QStringLiteral("MainRateForm"));
  setWindowTitle(QString::fromLatin1(kWindowCaption));
  // CustomizeWindowHint drops the default title-bar set, so just the parts named here are asked
  // for; there is no maximize button, in keeping with the fixed size set at the end.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

  mmuMainMenu = Named(menuBar(), "mmuMainMenu");
  mmuFile = Named(mmuMainMenu->addMenu(QStringLiteral("&File")), "mmuFile");
  mmuClose = Named(mmuFile->addAction(QStringLiteral("&Close")), "mmuClose");

  PageControl = Named(new QTabWidget(this), "PageControl");
  // The page builders return pages without a parent; addTab makes them children of PageControl,
  // which then owns them. The order of the calls is the order of the tabs.
  PageControl->addTab(BuildSetupTab(), QStringLiteral("Setup"));
  PageControl->addTab(BuildDebugTab(), QStringLiteral("Debug"));
  PageControl->addTab(BuildRateTestTab(), QStringLiteral("Rate Test"));
  setCentralWidget(PageControl);
  PageControl->setFixedSize(314, 351);

  tmrMain = Named(new QTimer(this), "tmrMain");
  // tmrMainTimer stops the timer and starts it again without an argument, so this interval holds
  // for later cycles too. The timer is not started here.
  tmrMain->setInterval(kCycleInterval);
  // A coarse timer may fire up to 5% early; the cycle comes a full interval after the last.
  tmrMain->setTimerType(Qt::PreciseTimer);
  connect(tmrMain, &QTimer::timeout, this, &TMainRateForm::tmrMainTimer);

  ImageList1 = Named(new TImageList(this), "ImageList1");
  // The browser takes its own share of FDialogs, so FDialogs must be set before this point;
  // replacing it later would not reach the browser.
  LMDBrowseDlg1 = Named(new TBrowseDlg(FDialogs, this), "LMDBrowseDlg1");
  BuildTray();

  // The menu and the page builders above have set these pointers; with a null sender Qt would make
  // no connection.
  connect(mmuClose, &QAction::triggered, this, &TMainRateForm::mmuCloseClick);
  connect(btnRecvDir, &QPushButton::clicked, this, &TMainRateForm::btnRecvDirClick);
  connect(btnApply, &QPushButton::clicked, this, &TMainRateForm::btnApplyClick);
  connect(btnCancel, &QPushButton::clicked, this, &TMainRateForm::btnCancelClick);
  connect(btnEmailTest, &QPushButton::clicked, this, &TMainRateForm::btnEmailTestClick);
  connect(btnRateIt, &QPushButton::clicked, this, &TMainRateForm::btnRateItClick);
  connect(Button1, &QPushButton::clicked, this, &TMainRateForm::Button1Click);

  // PageControl has a fixed size, so the window fits itself round it and the menu bar, and is then
  // locked at that size.
  adjustSize();
  setFixedSize(size());
}

QWidget* TMainRateForm::BuildSetupTab() {
  TabSheet1 = Named(new QWidget, "TabSheet1");
  auto* page = new QVBoxLayout(TabSheet1);
  Compact(page);

  auto* smtp = new QGroupBox(QStringLiteral("SMTP"), TabSheet1);
  auto* sg = new QGridLayout(smtp);
  Compact(sg);
  ebxUserID = Edit(smtp, "ebxUserID");
  ebxHost = Edit(smtp, "ebxHost");
  ebxPort = Edit(smtp, "ebxPort");
  btnEmailTest = Button(smtp, "btnEmailTest", "&Test");
  ebxReplyTo = Edit(smtp, "ebxReplyTo");
  sg->addWidget(Label(smtp, "UserID", ebxUserID), 0, 0);
  // Spans columns 1 and 2, which the port row splits between its box and the Test button.
  sg->addWidget(ebxUserID, 0, 1, 1, 2);
  sg->addWidget(Label(smtp, "Host", ebxHost), 1, 0);
  sg->addWidget(ebxHost, 1, 1, 1, 2);
  sg->addWidget(Label(smtp, "Port  (25)", ebxPort), 2, 0);
  sg->addWidget(ebxPort, 2, 1);
  sg->addWidget(btnEmailTest, 2, 2);
  sg->addWidget(Label(smtp, "Reply to", ebxReplyTo), 3, 0);
  sg->addWidget(ebxReplyTo, 3, 1, 1, 2);
  page->addWidget(smtp);

  auto* models = new QGroupBox(QStringLiteral("Ostrel Models"), TabSheet1);
  auto* mg = new QGridLayout(models);
  Compact(mg);
  ebxHistorical = Edit(models, "ebxHistorical");
  ebxMarginal = Edit(models, "ebxMarginal");
  ebxFuture = Edit(models, "ebxFuture");
  mg->addWidget(Label(models, "Historical", ebxHistorical), 0, 0);
  mg->addWidget(Label(models, "Marginal", ebxMarginal), 0, 1);
  mg->addWidget(Label(models, "Future", ebxFuture), 0, 2);
  mg->addWidget(ebxHistorical, 1, 0);
  mg->addWidget(ebxMarginal, 1, 1);
  mg->addWidget(ebxFuture, 1, 2);
  page->addWidget(models);

  auto* dirs = new QGroupBox(TabSheet1);
  auto* dg = new QGridLayout(dirs);
  Compact(dg);
  ebxReceiveDir = Edit(dirs, "ebxReceiveDir");
  btnRecvDir = Named(new QPushButton(QStringLiteral("..."), dirs), "btnRecvDir");
  btnRecvDir->setAutoDefault(true);
  // Four dots are measured for a caption of three, plus 8 pixels, so the width follows the font.
  btnRecvDir->setFixedWidth(btnRecvDir->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 8);
  ebxSendDir = Edit(dirs, "ebxSendDir");
  btnCancel = Button(dirs, "btnCancel", "&Cancel");
  btnApply = Button(dirs, "btnApply", "&Apply");
  btnApply->setDefault(true);
  dg->addWidget(Label(dirs, "Directory Bids Received to", ebxReceiveDir), 0, 0);
  dg->addWidget(ebxReceiveDir, 0, 1);
  dg->addWidget(btnRecvDir, 0, 2);
  dg->addWidget(Label(dirs, "Directory Status Sent from", ebxSendDir), 1, 0);
  dg->addWidget(ebxSendDir, 1, 1, 1, 2);
  // Made without a parent; addLayout below gives it to the grid. The stretch in front pushes the
  // buttons to the right.
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnApply);
  dg->addLayout(buttons, 2, 0, 1, 3);
  page->addWidget(dirs);
  // Takes up the spare height, so the groups keep together at the top.
  page->addStretch();

  // The chain departs from the layout: btnRecvDir comes last, after Apply, though it stands beside
  // the receive folder.
  ChainTabOrder({ebxUserID, ebxHost, ebxPort, btnEmailTest, ebxReplyTo, ebxHistorical, ebxMarginal, ebxFuture,
                 ebxReceiveDir, ebxSendDir, btnCancel, btnApply, btnRecvDir});
  return TabSheet1;
}

QWidget* TMainRateForm::BuildDebugTab() {
  Debug = Named(new QWidget, "Debug");
  auto* page = new QVBoxLayout(Debug);
  page->setContentsMargins(0, 0, 0, 0);
  mmoStatus = Named(new QPlainTextEdit(Debug), "mmoStatus");
  mmoStatus->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The cycle writes to it for months; an undo history would only grow.
  mmoStatus->setUndoRedoEnabled(false);
  // Bars that stay on keep the text area from changing size as lines arrive.
  mmoStatus->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmoStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  page->addWidget(mmoStatus);
  return Debug;
}

QWidget* TMainRateForm::BuildRateTestTab() {
  TabSheet3 = Named(new QWidget, "TabSheet3");
  auto* page = new QVBoxLayout(TabSheet3);
  Compact(page);
  auto* group = new QGroupBox(TabSheet3);
  auto* g = new QGridLayout(group);
  Compact(g);

  ebxPostalFrom = Edit(group, "ebxPostalFrom");
  ebxPostalTo = Edit(group, "ebxPostalTo");
  ebxCity = Edit(group, "ebxCity");
  ebxCountryCode = Edit(group, "ebxCountryCode");
  ebxBillOpt = Edit(group, "ebxBillOpt");
  ebxServiceCode = Edit(group, "ebxServiceCode");
  ebxCharge = ResultBox(group, "ebxCharge");
  ebxAddCharge = ResultBox(group, "ebxAddCharge");
  ebxExtAreaSurChg = ResultBox(group, "ebxExtAreaSurChg");
  btnRateIt = Button(group, "btnRateIt", "&Rate It");
  Button1 = Button(group, "Button1", "Button1");
  ebxTestFile = Edit(group, "ebxTestFile");
  // Hidden explicitly, so showing the tab does not reveal them, and they take no room in the
  // layout. They still have to exist: BuildComponents connects Button1, and Button1Click reads
  // ebxTestFile.
  Button1->setVisible(false);
  ebxTestFile->setVisible(false);

  int row = 0;
  // Captures row by reference, so each call moves one row down: the eight calls fill rows 0 to 7
  // and leave row at 8 for the buttons.
  auto addRow = [&](QLabel* label, QWidget* field) {
    g->addWidget(label, row, 0);
    g->addWidget(field, row, 1);
    ++row;
  };
  addRow(Label(group, "From Postal", ebxPostalFrom), ebxPostalFrom);
  addRow(Label(group, "To Postal - (% : US - # : Intl)", ebxPostalTo), ebxPostalTo);
  // addRow takes a single widget, so city and country code share a container, and its layout makes
  // both boxes its children. Without margins its edges line up with the other boxes.
  auto* cityRow = new QWidget(group);
  auto* cityLayout = new QHBoxLayout(cityRow);
  cityLayout->setContentsMargins(0, 0, 0, 0);
  cityLayout->addWidget(ebxCity);
  cityLayout->addWidget(ebxCountryCode);
  // Room for two wide letters plus 12 pixels; this is a width, not a limit on what can be typed.
  ebxCountryCode->setFixedWidth(ebxCountryCode->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12);
  addRow(Label(group, "To City / Country Code", ebxCity), cityRow);
  auto* billLabel = Label(group, kBillOptCaption, ebxBillOpt);
  billLabel->setWordWrap(true);
  // Wide enough for the bracketed list on a line of its own, but too narrow for the whole caption,
  // which forces the break.
  billLabel->setFixedWidth(billLabel->fontMetrics().horizontalAdvance(QString::fromLatin1(kBillOptList)) + 4);
  addRow(billLabel, ebxBillOpt);
  addRow(Label(group, "Service Level (0 ... 6)", ebxServiceCode), ebxServiceCode);
  addRow(Label(group, "Charge", ebxCharge), ebxCharge);
  addRow(Label(group, "Add. Charge", ebxAddCharge), ebxAddCharge);
  addRow(Label(group, "Ext Area SurCharge", ebxExtAreaSurChg), ebxExtAreaSurChg);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addWidget(ebxTestFile);
  buttons->addStretch();
  buttons->addWidget(btnRateIt);
  g->addLayout(buttons, row, 0, 1, 2);
  page->addWidget(group);
  page->addStretch();

  // Tab passes over the result boxes, which refuse focus, and over the hidden pair at the end,
  // though they keep their places in the chain.
  ChainTabOrder({ebxPostalFrom, ebxPostalTo, ebxCity, ebxCountryCode, ebxBillOpt, ebxServiceCode, ebxCharge,
                 ebxAddCharge, ebxExtAreaSurChg, btnRateIt, Button1, ebxTestFile});
  return TabSheet3;
}

}  // namespace corvanta
