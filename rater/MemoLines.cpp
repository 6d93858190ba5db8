#include "rater/MemoLines.h"

#include <QPlainTextEdit>
#include <QTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "rater/Cp1252.h"

namespace corvanta {
namespace {

constexpr auto kProgressEvery = std::chrono::milliseconds(10);

}  // namespace

TMemoLines::TMemoLines(QPlainTextEdit* memo) : memo_(memo), waitTimer_(std::make_unique<QTimer>()) {
  waitTimer_->setSingleShot(true);
  waitTimer_->setInterval(0);
  // With the widget as context: a memo whose window is gone takes no waiting line.
  QObject::connect(waitTimer_.get(), &QTimer::timeout, memo_, [this] { ShowWaiting(); });
}

TMemoLines::~TMemoLines() = default;

void TMemoLines::ShowWaiting() {
  if (!waiting_) return;
  waiting_ = false;
  Replace(waitingLine_);
  lastShown_ = std::chrono::steady_clock::now();
}

void TMemoLines::ShowProgress(const std::string& line) {
  const auto now = std::chrono::steady_clock::now();
  // A line that waits replaces one the widget holds, so Count() is the widget's.
  if (now - lastShown_ >= kProgressEvery || Count() == 0) {
    waiting_ = false;
    Replace(line);
    lastShown_ = now;
    return;
  }
  waitingLine_ = line;
  if (!waiting_) {
    waiting_ = true;
    waitTimer_->start();
  }
}

int TMemoLines::Count() const {
  const QTextDocument* doc = memo_->document();
  const int blocks = doc->blockCount();
  // The empty block after the last line break is where the next line goes.
  return doc->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

void TMemoLines::Add(const std::string& line) {
  ShowWaiting();
  QTextCursor c(memo_->document());
  c.movePosition(QTextCursor::End);
  // Text typed after the last line break is a line of its own; the new one goes below it.
  if (!c.block().text().isEmpty()) c.insertText(QStringLiteral("\n"));
  c.insertText(FromCp1252(line) + QLatin1Char('\n'));
  memo_->setTextCursor(c);
  memo_->ensureCursorVisible();
}

std::string TMemoLines::Last() const {
  if (waiting_) return waitingLine_;
  const int n = Count();
  return n == 0 ? std::string() : ToCp1252(memo_->document()->findBlockByNumber(n - 1).text());
}

void TMemoLines::ReplaceLast(const std::string& line) {
  waiting_ = false;  // replaced anyway
  Replace(line);
}

void TMemoLines::Replace(const std::string& line) {
  const int n = Count();
  if (n == 0) {
    Add(line);
    return;
  }
  // Progress lines replace the last line every few rows: the line is selected by position and
  // replaced in an edit block, so nothing lays it out now (moves by block and a cursor's x
  // position outside an edit block would); the window lays it out when it shows it.
  const QTextBlock block = memo_->document()->findBlockByNumber(n - 1);
  QTextCursor c(memo_->document());
  c.beginEditBlock();
  c.setPosition(block.position());
  c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
  c.insertText(FromCp1252(line));
  c.endEditBlock();
}

void TMemoLines::Delete(int index) {
  ShowWaiting();
  if (index < 0 || index >= Count()) return;
  QTextDocument* doc = memo_->document();
  QTextCursor c(doc->findBlockByNumber(index));
  const QTextBlock next = c.block().next();
  if (next.isValid()) c.setPosition(next.position(), QTextCursor::KeepAnchor);
  else c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  c.removeSelectedText();
}

}  // namespace corvanta
