// Parser and type checker of xBase key expressions.
#include <charconv>
#include <optional>

#include "support/dbase/KeyExprNode.h"
#include "support/AsciiCase.h"

namespace corvanta::dbase {
namespace {

using NodePtr = std::shared_ptr<KeyExpr::Node>;
using Op = KeyExpr::Node::Op;
using Cmp = KeyExpr::Node::Cmp;

// The limit applies to the finished key only, in Compile. Parts may be longer: LEFT(A+B,100) with
// two fields of 200 bytes compiles, although the sum in between is 400 bytes wide.
constexpr int kMaxKeyLength = 240;
// The outermost ParseOr takes the first level and a call takes two, one in ParseCall and one in
// the ParseOr of its argument. So 63 nested parentheses pass, but only 31 nested calls.
constexpr int kMaxDepth = 64;     // nesting limit, so hostile text cannot exhaust the stack
// Holds for the width of every character node, so the sum of two widths fits an int before it is
// checked. Also caps field lengths and constant arguments.
constexpr int kMaxWidth = 65535;  // intermediate character widths

// One piece of the expression text. A number stays text until ParsePrimary converts it, and pos
// counts from 0 while the error messages count from 1.
struct Token {
  enum Kind { End, Ident, String, Number, True, False, AndOp, OrOp, NotOp, Punct } kind = End;
  std::string text;  // identifier (upper-cased), string contents, number text, punctuation
  std::size_t pos = 0;
};

// ASCII classes only: the C library's depend on the locale, and an expression must read
// the same on every machine.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The range from tab to carriage return takes in line feeds, so an expression may run over several
// lines.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsIdentStart(char c) { return IsLetter(c) || c == '_'; }
bool IsIdentChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

// Recursive descent parser with one token of look-ahead in tok_. Each Parse method starts with
// tok_ on the first token of its part and leaves it on the token behind that part; nullptr means
// that Fail has stored a message. Nodes are typed and sized from the bottom up, so each check sees
// finished operands. The parser only refers to the text and the schema, but the nodes copy what
// they need and can outlive both.
class Parser {
 public:
  Parser(std::string_view text, const RecordView& schema) : text_(text), schema_(schema) {}

  NodePtr Parse() {
    if (!Next()) return nullptr;
    NodePtr root = ParseOr();
    if (!root) return nullptr;
    // The grammar stops at the first token it cannot use. Without this test "NAME)" would compile
    // as NAME and the rest would be dropped silently.
    if (tok_.kind != Token::End) return Fail("unexpected text at position " + std::to_string(tok_.pos + 1));
    return root;
  }
  const std::string& Error() const { return error_; }

 private:
  // Keeps the first message, the one nearest to the cause, and returns a null node so that callers
  // can leave with "return Fail(...)".
  NodePtr Fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    return nullptr;
  }

  // Reads the token at pos_ into tok_ and moves pos_ behind it. The end of the text is a token of
  // its own and gives true; false means unreadable text, with the message already stored.
  bool Next() {
    std::size_t i = pos_;
    while (i < text_.size() && IsBlank(text_[i])) ++i;
    tok_ = Token{};
    tok_.pos = i;
    if (i >= text_.size()) {
      pos_ = i;
      return true;
    }
    const char c = text_[i];
    // There is no escape character: the string runs to the next closing mark. A text that contains
    // a double quote must therefore stand in single quotes or in brackets. An empty pair gives a
    // literal of width 0.
    if (c == '"' || c == '\'' || c == '[') {
      const char close = c == '[' ? ']' : c;
      const std::size_t end = text_.find(close, i + 1);
      if (end == std::string_view::npos) {
        Fail("unterminated string at position " + std::to_string(i + 1));
        return false;
      }
      tok_.kind = Token::String;
      tok_.text = std::string(text_.substr(i + 1, end - i - 1));
      pos_ = end + 1;
      return true;
    }
    // A letter behind the dot tells a word such as ".AND." from a number such as ".5", which falls
    // through to the number branch.
    if (c == '.' && i + 1 < text_.size() && IsLetter(text_[i + 1])) {
      const std::size_t end = text_.find('.', i + 1);
      // Without a closing dot the word stays empty, matches no entry below and ends in the error.
      const std::string word = end == std::string_view::npos ? "" : AsciiUpper(text_.substr(i + 1, end - i - 1));
      static const std::pair<const char*, Token::Kind> kWords[] = {
          {"T", Token::True}, {"Y", Token::True}, {"F", Token::False}, {"N", Token::False},
          {"AND", Token::AndOp}, {"OR", Token::OrOp}, {"NOT", Token::NotOp}};
      for (const auto& [name, kind] : kWords) {
        if (word == name) {
          tok_.kind = kind;
          pos_ = end + 1;
          return true;
        }
      }
      Fail("unknown operator at position " + std::to_string(i + 1));
      return false;
    }
    if (IsDigit(c) || c == '.') {
      std::size_t end = i;
      while (end < text_.size() && IsDigit(text_[end])) ++end;
      // A dot with a letter behind it belongs to the next token: in "N=1.AND.L" the number is "1"
      // and ".AND." follows. In "1.5" or "1." the dot is part of the number.
      if (end < text_.size() && text_[end] == '.' &&
          !(end + 1 < text_.size() && IsLetter(text_[end + 1]))) {
        ++end;
        while (end < text_.size() && IsDigit(text_[end])) ++end;
      }
      tok_.kind = Token::Number;
      tok_.text = std::string(text_.substr(i, end - i));
      pos_ = end;
      if (tok_.text == ".") {
        Fail("unexpected '.' at position " + std::to_string(i + 1));
        return false;
      }
      return true;
    }
    if (IsIdentStart(c)) {
      std::size_t end = i;
      while (end < text_.size() && IsIdentChar(text_[end])) ++end;
      // An alias prefix "table->field" names the table's own field.
      if (end + 1 < text_.size() && text_[end] == '-' && text_[end + 1] == '>') {
        // The alias is dropped without a check and the token behind the arrow takes its place, so
        // "CUST->NAME" reads as NAME.
        pos_ = end + 2;
        return Next();
      }
      tok_.kind = Token::Ident;
      tok_.text = AsciiUpper(text_.substr(i, end - i));
      pos_ = end;
      return true;
    }
    // The first match wins, so the two-character operators must come before their first
    // characters; otherwise "<=" would be read as "<" and then "=".
    static const char* const kPunct[] = {"==", "<>", "!=", "<=", ">=", "+", "-", "(", ")", ",", "=", "#", "<", ">", "!"};
    for (const char* p : kPunct) {
      const std::string_view sv(p);
      if (text_.substr(i, sv.size()) == sv) {
        tok_.kind = Token::Punct;
        tok_.text = std::string(sv);
        pos_ = i + sv.size();
        return true;
      }
    }
    Fail(std::string("unexpected character '") + c + "' at position " + std::to_string(i + 1));
    return false;
  }

  bool IsPunct(const char* p) const { return tok_.kind == Token::Punct && tok_.text == p; }
  bool Expect(const char* p) {
    if (!IsPunct(p)) {
      Fail(std::string("expected '") + p + "' at position " + std::to_string(tok_.pos + 1));
      return false;
    }
    return Next();
  }

  // The width stays 0 for everything but character nodes; Compile sets the key length of the other
  // types itself.
  static NodePtr Make(Op op, ValueType type, int width = 0) {
    auto n = std::make_shared<KeyExpr::Node>();
    n->op = op;
    n->type = type;
    n->width = width;
    return n;
  }
  static bool IsNumber(ValueType t) { return t == ValueType::Numeric || t == ValueType::Integer; }

  // Counts one level for as long as the calling method runs. The destructor takes it back on every
  // return, failures included, so operands side by side do not add up.
  struct DepthGuard {
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    int& depth;
  };

  // Entry point for a whole expression, also inside parentheses and for each call argument.
  // Precedence comes from the chain of calls: OR binds loosest, then AND, NOT, comparison, plus
  // and minus, sign, and last the primary. The loops group from the left, so A.OR.B.OR.C becomes
  // (A.OR.B).OR.C.
  NodePtr ParseOr() {
    DepthGuard guard(depth_);
    if (depth_ > kMaxDepth) return Fail("expression nested too deeply");
    NodePtr left = ParseAnd();
    while (left && tok_.kind == Token::OrOp) {
      if (!Next()) return nullptr;
      left = Logical(Op::Or, left, ParseAnd());
    }
    return left;
  }
  NodePtr ParseAnd() {
    NodePtr left = ParseNot();
    while (left && tok_.kind == Token::AndOp) {
      if (!Next()) return nullptr;
      left = Logical(Op::And, left, ParseNot());
    }
    return left;
  }
  // Accepts null operands because the callers hand over the result of the right-hand parse
  // unchecked; its message is already stored by then.
  NodePtr Logical(Op op, NodePtr a, NodePtr b) {
    if (!a || !b) return nullptr;
    if (a->type != ValueType::Logical || b->type != ValueType::Logical) {
      return Fail(std::string(op == Op::And ? ".AND." : ".OR.") + " needs logical operands");
    }
    NodePtr n = Make(op, ValueType::Logical);
    n->kids = {a, b};
    return n;
  }
  // Sits above the comparison, so "!A=1" negates the whole of A=1 rather than A alone. The
  // operator "!=" cannot be mistaken for "!" because Next reads it as one token.
  NodePtr ParseNot() {
    if (tok_.kind == Token::NotOp || IsPunct("!")) {
      DepthGuard guard(depth_);
      if (depth_ > kMaxDepth) return Fail("expression nested too deeply");
      if (!Next()) return nullptr;
      NodePtr a = ParseNot();
      if (!a) return nullptr;
      if (a->type != ValueType::Logical) return Fail(".NOT. needs a logical operand");
      NodePtr n = Make(Op::Not, ValueType::Logical);
      n->kids = {a};
      return n;
    }
    return ParseCompare();
  }
  // Takes at most one comparison. In "A=B=C" the second "=" is left in tok_ and the caller reports
  // it as unexpected.
  NodePtr ParseCompare() {
    NodePtr left = ParseAdditive();
    if (!left || tok_.kind != Token::Punct) return left;
    static const std::pair<const char*, Cmp> kOps[] = {
        {"==", Cmp::ExactEq}, {"=", Cmp::Eq}, {"<>", Cmp::Ne}, {"#", Cmp::Ne}, {"!=", Cmp::Ne},
        {"<=", Cmp::Le}, {">=", Cmp::Ge}, {"<", Cmp::Lt}, {">", Cmp::Gt}};
    for (const auto& [text, cmp] : kOps) {
      if (tok_.text != text) continue;
      if (!Next()) return nullptr;
      NodePtr right = ParseAdditive();
      if (!right) return nullptr;
      // Integer and Numeric may be mixed; every other pair must match exactly, so a date cannot be
      // compared with a string without DTOS.
      const bool comparable = left->type == right->type || (IsNumber(left->type) && IsNumber(right->type));
      if (!comparable) return Fail("cannot compare values of different types");
      NodePtr n = Make(Op::Compare, ValueType::Logical);
      n->cmp = cmp;
      n->kids = {left, right};
      return n;
    }
    return left;
  }
  // Groups from the left, which matters for types: with two dates, D1-D2+5 is (D1-D2)+5, a number,
  // while D1-(D2+5) is first a date and then a number.
  NodePtr ParseAdditive() {
    NodePtr left = ParseUnary();
    while (left && (IsPunct("+") || IsPunct("-"))) {
      const bool plus = tok_.text == "+";
      if (!Next()) return nullptr;
      NodePtr right = ParseUnary();
      if (!right) return nullptr;
      left = plus ? Plus(left, right) : Minus(left, right);
    }
    return left;
  }
  // Chooses the result type from the operands. Strings add their widths, so fields of 10 and 5
  // bytes give 15. Two Integer operands give Numeric, which changes the key type if this node is
  // the root. Two dates are refused.
  NodePtr Plus(NodePtr a, NodePtr b) {
    NodePtr n;
    if (a->type == ValueType::Character && b->type == ValueType::Character) {
      if (a->width + b->width > kMaxWidth) return Fail("character expression too long");
      n = Make(Op::Add, ValueType::Character, a->width + b->width);
    } else if (IsNumber(a->type) && IsNumber(b->type)) {
      n = Make(Op::Add, ValueType::Numeric);
    } else if ((a->type == ValueType::Date && IsNumber(b->type)) || (IsNumber(a->type) && b->type == ValueType::Date)) {
      n = Make(Op::Add, ValueType::Date);
    } else {
      return Fail("'+' needs two strings, two numbers, or a date and a number");
    }
    n->kids = {a, b};
    return n;
  }
  // Unlike '+', the order counts for dates: a date minus a number is a date, a date minus a date
  // is a number, and a number minus a date is refused. Strings keep the sum of both widths.
  NodePtr Minus(NodePtr a, NodePtr b) {
    NodePtr n;
    if (a->type == ValueType::Character && b->type == ValueType::Character) {
      if (a->width + b->width > kMaxWidth) return Fail("character expression too long");
      n = Make(Op::Subtract, ValueType::Character, a->width + b->width);
    } else if (IsNumber(a->type) && IsNumber(b->type)) {
      n = Make(Op::Subtract, ValueType::Numeric);
    } else if (a->type == ValueType::Date && IsNumber(b->type)) {
      n = Make(Op::Subtract, ValueType::Date);
    } else if (a->type == ValueType::Date && b->type == ValueType::Date) {
      n = Make(Op::Subtract, ValueType::Numeric);
    } else {
      return Fail("'-' needs two strings, two numbers, or a date and a number or date");
    }
    n->kids = {a, b};
    return n;
  }
  NodePtr ParseUnary() {
    if (IsPunct("-") || IsPunct("+")) {
      DepthGuard guard(depth_);
      if (depth_ > kMaxDepth) return Fail("expression nested too deeply");
      const bool minus = tok_.text == "-";
      if (!Next()) return nullptr;
      NodePtr a = ParseUnary();
      if (!a) return nullptr;
      if (!IsNumber(a->type)) return Fail("a sign needs a number");
      // A plus sign adds no node, so "+" before an Integer field still gives an Integer key,
      // whereas a minus sign turns it into a Numeric one.
      if (!minus) return a;
      NodePtr n = Make(Op::Negate, ValueType::Numeric);
      n->kids = {a};
      return n;
    }
    return ParsePrimary();
  }

  // Handles literals, parentheses, fields and calls. Each case must copy what it needs from tok_
  // before it calls Next, which overwrites the token.
  NodePtr ParsePrimary() {
    switch (tok_.kind) {
      case Token::String: {
        if (tok_.text.size() > static_cast<std::size_t>(kMaxWidth)) return Fail("string literal too long");
        NodePtr n = Make(Op::Literal, ValueType::Character, static_cast<int>(tok_.text.size()));
        n->literal.text = tok_.text;
        return Next() ? n : nullptr;
      }
      case Token::Number: {
        NodePtr n = Make(Op::Literal, ValueType::Numeric);
        const std::string& t = tok_.text;
        std::from_chars(t.data(), t.data() + t.size(), n->literal.number);
        return Next() ? n : nullptr;
      }
      case Token::True:
      case Token::False: {
        NodePtr n = Make(Op::Literal, ValueType::Logical);
        n->literal.flag = tok_.kind == Token::True;
        return Next() ? n : nullptr;
      }
      case Token::Punct:
        if (IsPunct("(")) {
          if (!Next()) return nullptr;
          NodePtr inner = ParseOr();
          if (!inner || !Expect(")")) return nullptr;
          return inner;
        }
        break;
      case Token::Ident: {
        const std::string name = tok_.text;
        const std::size_t at = tok_.pos;
        if (!Next()) return nullptr;
        // Only the parenthesis makes a name a function, so a field called LEFT can still be used
        // when none follows it.
        if (IsPunct("(")) return ParseCall(name, at);
        return FieldNode(name);
      }
      default:
        break;
    }
    if (tok_.kind == Token::End) return Fail("expression ends too early");
    return Fail("unexpected text at position " + std::to_string(tok_.pos + 1));
  }

  // Turns a name into a typed node with its own copy of the descriptor. Logical fields are
  // accepted here because conditions need them; Compile refuses them as a whole key. Types that
  // are not listed end in an error.
  NodePtr FieldNode(const std::string& name) {
    const FieldDesc* f = schema_.FindField(name);
    if (!f) return Fail("unknown field " + name);
    NodePtr n = Make(Op::Field, ValueType::Character);
    n->field = *f;
    switch (f->type) {
      case 'C':
        n->width = f->length;
        break;
      case 'N': case 'F': case 'B': case 'Y':
        n->type = ValueType::Numeric;
        break;
      case 'I':
        n->type = ValueType::Integer;
        break;
      case 'D':
        n->type = ValueType::Date;
        break;
      case 'L':
        n->type = ValueType::Logical;
        break;
      default:
        return Fail("field " + name + " of type " + std::string(1, f->type) + " cannot be part of a key");
    }
    if (f->length < 0 || f->length > kMaxWidth) return Fail("field " + name + " has a bad length");
    return n;
  }

  // A function name matches in full or by an abbreviation of at least four letters.
  static bool Names(const std::string& given, const char* full) {
    // Names of three or four letters, such as STR or TRIM, have no short form. "SUBS" finds
    // SUBSTR, while "SUB" is unknown.
    const std::string_view f(full);
    if (given == f) return true;
    return given.size() >= 4 && given.size() < f.size() && f.substr(0, given.size()) == given;
  }

  // A constant whole number argument (STR widths, SUBSTR positions).
  std::optional<int> ConstantInt(const NodePtr& n, const char* what) {
    if (!n) return std::nullopt;
    double v = 0;
    if (n->op == Op::Literal && n->type == ValueType::Numeric) {
      v = n->literal.number;
    } else if (n->op == Op::Negate && n->kids[0]->op == Op::Literal) {
      // A signed literal is a Negate node over a Literal. Looking through it lets "-5" be reported
      // as out of range instead of as not constant.
      v = -n->kids[0]->literal.number;
    } else {
      Fail(std::string(what) + " must be a constant number");
      return std::nullopt;
    }
    // The range is tested first, so the cast to int is defined when it is reached. The last test
    // refuses fractions: 2.5 becomes 2, which differs.
    if (v < 0 || v > kMaxWidth || v != static_cast<double>(static_cast<int>(v))) {
      Fail(std::string(what) + " is out of range");
      return std::nullopt;
    }
    return static_cast<int>(v);
  }

  // Parses all arguments before it looks at the name, then checks count and types and builds the
  // node. tok_ is on the opening parenthesis at entry and behind the closing one when the name is
  // tested.
  NodePtr ParseCall(const std::string& name, std::size_t at) {
    DepthGuard guard(depth_);
    if (depth_ > kMaxDepth) return Fail("expression nested too deeply");
    if (!Next()) return nullptr;  // past "("
    std::vector<NodePtr> args;
    if (!IsPunct(")")) {
      for (;;) {
        NodePtr a = ParseOr();
        if (!a) return nullptr;
        args.push_back(a);
        if (!IsPunct(",")) break;
        if (!Next()) return nullptr;
      }
    }
    if (!Expect(")")) return nullptr;
    // Must run before any use of args[0], since "UPPER()" leaves the list empty. The callers rely
    // on || stopping at the first failure.
    const auto arity = [&](std::size_t lo, std::size_t hi) {
      if (args.size() >= lo && args.size() <= hi) return true;
      Fail("wrong number of arguments for " + name + " at position " + std::to_string(at + 1));
      return false;
    };
    // Where a number is wanted an Integer will do too; the other types must match exactly.
    const auto needs = [&](const NodePtr& a, ValueType t, const char* what) {
      const bool ok = a->type == t || (t == ValueType::Numeric && IsNumber(a->type));
      if (!ok) Fail(name + " needs " + what);
      return ok;
    };

    if (Names(name, "IIF")) {
      if (!arity(3, 3) || !needs(args[0], ValueType::Logical, "a logical condition")) return nullptr;
      const NodePtr& a = args[1];
      const NodePtr& b = args[2];
      ValueType t = a->type;
      if (a->type != b->type) {
        if (!(IsNumber(a->type) && IsNumber(b->type))) return Fail("IIF needs two results of one type");
        t = ValueType::Numeric;
      }
      if (t == ValueType::Logical) return Fail("IIF cannot give a logical key part");
      // The wider result sets the width, so IIF(L,"AB","WXYZ") takes 4 bytes whichever branch is
      // chosen. The kids keep the argument order: condition, then the two results.
      NodePtr n = Make(Op::Iif, t, std::max(a->width, b->width));
      n->kids.assign(args.begin(), args.end());
      return n;
    }
    if (Names(name, "STR")) {
      if (!arity(1, 3) || !needs(args[0], ValueType::Numeric, "a number")) return nullptr;
      // The defaults for STR(n): ten characters and no decimals. The length also becomes the
      // node's width.
      int len = 10, dec = 0;
      if (args.size() >= 2) {
        auto v = ConstantInt(args[1], "the length of STR");
        if (!v) return nullptr;
        len = *v;
      }
      if (args.size() == 3) {
        auto v = ConstantInt(args[2], "the decimals of STR");
        if (!v) return nullptr;
        dec = *v;
      }
      if (len < 1 || len > 255) return Fail("the length of STR is out of range");
      if (dec > 18) return Fail("the decimals of STR are out of range");
      NodePtr n = Make(Op::Str, ValueType::Character, len);
      n->arg1 = len;
      n->arg2 = dec;
      n->kids = {args[0]};
      return n;
    }
    static const std::pair<const char*, Op> kStringFuncs[] = {
        {"UPPER", Op::Upper}, {"LOWER", Op::Lower}, {"TRIM", Op::Trim}, {"RTRIM", Op::Trim},
        {"LTRIM", Op::LTrim}, {"ALLTRIM", Op::AllTrim}};
    for (const auto& [full, op] : kStringFuncs) {
      if (!Names(name, full)) continue;
      if (!arity(1, 1) || !needs(args[0], ValueType::Character, "a string")) return nullptr;
      // Trimming keeps the full width of the argument, because the real length depends on the
      // record and the key length must not.
      NodePtr n = Make(op, ValueType::Character, args[0]->width);
      n->kids.assign(args.begin(), args.end());
      return n;
    }
    if (Names(name, "DTOS")) {
      if (!arity(1, 1) || !needs(args[0], ValueType::Date, "a date")) return nullptr;
      NodePtr n = Make(Op::Dtos, ValueType::Character, 8);
      n->kids.assign(args.begin(), args.end());
      return n;
    }
    // LEFT becomes a Substr node that starts at 1, so LEFT(NAME,5) and SUBSTR(NAME,1,5) give the
    // same tree.
    if (Names(name, "SUBSTR") || Names(name, "LEFT")) {
      const bool left = Names(name, "LEFT");
      if (!(left ? arity(2, 2) : arity(2, 3)) || !needs(args[0], ValueType::Character, "a string")) return nullptr;
      const int width = args[0]->width;
      int start = 1, len = 0;
      if (left) {
        auto v = ConstantInt(args[1], "the length of LEFT");
        if (!v) return nullptr;
        len = *v;
      } else {
        auto s = ConstantInt(args[1], "the start of SUBSTR");
        if (!s) return nullptr;
        start = std::max(1, *s);
        len = std::max(0, width - start + 1);
        if (args.size() == 3) {
          auto v = ConstantInt(args[2], "the length of SUBSTR");
          if (!v) return nullptr;
          len = *v;
        }
      }
      // Cuts the length to what the argument can hold. For a 10-byte field, SUBSTR(F,4,20) gives
      // min(20, 7) = 7. A start of 12 leaves -1, raised to 0; such an empty part may be joined to
      // others but cannot be the key alone.
      len = std::min(len, std::max(0, width - start + 1));
      NodePtr n = Make(Op::Substr, ValueType::Character, len);
      n->arg1 = start;
      n->arg2 = len;
      n->kids = {args[0]};
      return n;
    }
    if (Names(name, "RIGHT")) {
      if (!arity(2, 2) || !needs(args[0], ValueType::Character, "a string")) return nullptr;
      auto v = ConstantInt(args[1], "the length of RIGHT");
      if (!v) return nullptr;
      // A length beyond the argument gives the whole argument: RIGHT(F,20) of a 10-byte field has
      // width 10.
      const int len = std::min(*v, args[0]->width);
      NodePtr n = Make(Op::Right, ValueType::Character, len);
      n->arg1 = len;
      n->kids = {args[0]};
      return n;
    }
    return Fail("unknown function " + name);
  }

  std::string_view text_;
  const RecordView& schema_;
  std::size_t pos_ = 0;
  Token tok_;
  std::string error_;
  int depth_ = 0;
};

}  // namespace

// Parses the text, then derives key type and length from the root node. *error is written only on
// failure, so a caller must look at the result and not at an old message.
std::optional<KeyExpr> KeyExpr::Compile(std::string_view text, const RecordView& schema, std::string* error) {
  Parser parser(text, schema);
  NodePtr root = parser.Parse();
  const auto fail = [&](const std::string& message) -> std::optional<KeyExpr> {
    if (error) *error = message;
    return std::nullopt;
  };
  if (!root) return fail(parser.Error().empty() ? "bad key expression" : parser.Error());

  KeyExpr expr;
  // Only a character key takes its length from the tree; the other types have the fixed lengths of
  // their encoded form.
  switch (root->type) {
    case ValueType::Character:
      expr.type_ = KeyType::Character;
      expr.length_ = root->width;
      break;
    case ValueType::Numeric:
      expr.type_ = KeyType::Numeric;
      expr.length_ = KeyEncode::kNumberLength;
      break;
    case ValueType::Date:
      expr.type_ = KeyType::Date;
      expr.length_ = KeyEncode::kNumberLength;
      break;
    case ValueType::Integer:
      expr.type_ = KeyType::Integer;
      expr.length_ = KeyEncode::kIntegerLength;
      break;
    case ValueType::Logical:
      return fail("a logical expression cannot be an index key");
  }
  // Catches the empty key, such as LEFT(NAME,0), and the long one: fields of 200 and 50 bytes
  // joined give 250.
  if (expr.length_ < 1 || expr.length_ > kMaxKeyLength) {
    return fail("key length " + std::to_string(expr.length_) + " is outside 1..240");
  }
  expr.root_ = root;
  expr.text_ = std::string(text);
  return expr;
}

}  // namespace corvanta::dbase
