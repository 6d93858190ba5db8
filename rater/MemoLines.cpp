#include "rater/MemoLines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "rater/Cp1252.h"

namespace corvanta {

int TMemoLines::Count() const {
  const QTextDocument* doc = memo_->document();
  const int blocks = doc->blockCount();
  // The empty block after the last line break is where the next line goes.
  return doc->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

void TMemoLines::Add(const std::string& line) {
  QTextCursor c(memo_->document());
  c.movePosition(QTextCursor::End);
  // Text typed after the last line break is a line of its own; the new one goes below it.
  if (!c.block().text().isEmpty()) c.insertText(QStringLiteral("\n"));
  c.insertText(FromCp1252(line) + QLatin1Char('\n'));
  memo_->setTextCursor(c);
  memo_->ensureCursorVisible();
}

std::string TMemoLines::Last() const {
  const int n = Count();
  return n == 0 ? std::string() : ToCp1252(memo_->document()->findBlockByNumber(n - 1).text());
}

void TMemoLines::ReplaceLast(const std::string& line) {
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
  if (index < 0 || index >= Count()) return;
  QTextDocument* doc = memo_->document();
  QTextCursor c(doc->findBlockByNumber(index));
  const QTextBlock next = c.block().next();
  if (next.isValid()) c.setPosition(next.position(), QTextCursor::KeepAnchor);
  else c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  c.removeSelectedText();
}

}  // namespace corvanta
