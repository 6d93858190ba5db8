#pragma once
// The parsed form of a key expression, shared by the parser and the evaluator.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/dbase/KeyExpr.h"

namespace corvanta::dbase {

// The type of a value inside an expression; Logical appears only in conditions.
enum class ValueType { Character, Numeric, Date, Integer, Logical };

// One value during evaluation; only the member of its type is meaningful.
struct KeyValue {
  std::string text;       // Character: at most the node's width bytes
  double number = 0.0;    // Numeric
  std::int64_t day = 0;   // Date: Julian day number, 0 = blank
  std::int32_t integer = 0;
  bool flag = false;      // Logical
};

// One node of the expression tree, typed and sized at compile time.
struct KeyExpr::Node {
  enum class Op {
    Field, Literal, Add, Subtract, Negate, Compare, And, Or, Not, Iif,
    Str, Upper, Lower, Trim, LTrim, AllTrim, Dtos, Substr, Right
  };
  enum class Cmp { Eq, ExactEq, Ne, Lt, Le, Gt, Ge };

  Op op = Op::Literal;
  ValueType type = ValueType::Character;
  int width = 0;             // Character: the maximum length of the value
  FieldDesc field;           // Field
  KeyValue literal;          // Literal
  Cmp cmp = Cmp::Eq;         // Compare
  int arg1 = 0, arg2 = 0;    // STR length and decimals; SUBSTR start and length; RIGHT length
  std::vector<std::shared_ptr<const Node>> kids;
};

// Evaluates a node against a record (defined with the evaluator).
KeyValue EvaluateNode(const KeyExpr::Node& node, const RecordView& record);

}  // namespace corvanta::dbase
