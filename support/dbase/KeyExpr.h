#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/dbase/KeyEncode.h"
#include "support/dbase/RecordView.h"

namespace corvanta::dbase {

// A compiled xBase index key expression: field names, "+" (concatenation of strings,
// addition of numbers), IIF(l,a,b), STR(n[,len[,dec]]), UPPER, TRIM, RTRIM, LTRIM, ALLTRIM,
// DTOS, VAL, string literals in "" or ''. Field names and functions ignore case.
// A key has a fixed length: character expressions take their maximum width (a TRIM
// result is padded with blanks to the width of its argument, as FoxPro does).
class KeyExpr {
 public:
  // The compiled expression, or nullopt with a message in *error (when error is given)
  // for bad syntax, an unknown field or function, a type mismatch, or a key that is not
  // 1..240 bytes long. The schema is only asked for field descriptors.
  static std::optional<KeyExpr> Compile(std::string_view text, const RecordView& schema,
                                        std::string* error);

  KeyType Type() const { return type_; }
  int Length() const { return length_; }       // bytes of every key
  const std::string& Text() const { return text_; }

  // The key of the record, exactly Length() bytes in index byte form. Fields are read
  // with the descriptors found at compile time, so the record must have the schema's layout.
  std::string Evaluate(const RecordView& record) const;

  // The key bytes for a seek text. Character keys: the text as given, cut to Length();
  // a shorter result matches as a prefix. Numeric keys: the decimal text ("7", "  7.00",
  // "-1.5"); Date keys: "YYYYMMDD"; Integer keys: decimal text. Text that is no number
  // gives the key of 0.
  std::string SeekKey(std::string_view text) const;

  struct Node;  // the parsed tree, defined where it is evaluated

 private:
  KeyExpr() = default;
  std::shared_ptr<const Node> root_;
  KeyType type_ = KeyType::Character;
  int length_ = 0;
  std::string text_;
};

}  // namespace corvanta::dbase
