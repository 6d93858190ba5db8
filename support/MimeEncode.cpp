#include "support/MimeEncode.h"

#include <vector>

namespace corvanta::mime {
namespace {

constexpr std::size_t kFoldWidth = 78;        // RFC 5322 recommended line length
constexpr std::size_t kEncodedLineWidth = 76; // RFC 2047 limit for lines with encoded words
constexpr std::size_t kMaxLine = 998;         // RFC 5322 hard limit
constexpr char kHex[] = "0123456789ABCDEF";

void AppendHex(std::string& out, unsigned char c, char prefix) {
  out += prefix;
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

// Pieces of a text that folding may put on a new line: each after the first starts with the
// blanks in front of its word, so unfolding (dropping the CR LF) gives the text back unchanged.
std::vector<std::string_view> FoldPieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (text[i] == ' ' && text[i - 1] != ' ') {
      pieces.push_back(text.substr(start, i - start));
      start = i;
    }
  pieces.push_back(text.substr(start));
  return pieces;
}

// Folds "Name: value" before blanks; false when a piece would make a line longer than the
// hard limit.
bool FoldAtBlanks(std::string_view name, std::string_view value, std::string& out) {
  out.assign(name);
  out += ": ";
  std::size_t lineLength = out.size();
  bool first = true;
  for (std::string_view piece : FoldPieces(value)) {
    if (!first && lineLength + piece.size() > kFoldWidth) {
      out += "\r\n";
      lineLength = 0;
    }
    first = false;
    out += piece;
    lineLength += piece.size();
    if (lineLength > kMaxLine) return false;
  }
  out += "\r\n";
  return true;
}

bool IsQSafe(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' ||
         c == '*' || c == '+' || c == '-' || c == '/';
}

// RFC 2047 Q encoded words, each line within the encoded-word line limit.
std::string EncodedWordsHeader(std::string_view name, std::string_view value) {
  const std::string open = "=?" + std::string(kCharset) + "?Q?";
  const std::string close = "?=";
  std::string out(name);
  out += ": ";
  std::size_t budget = kEncodedLineWidth - out.size() - open.size() - close.size();
  std::string word;
  auto flush = [&] {
    out += open + word + close;
    word.clear();
  };
  for (unsigned char c : value) {
    std::string piece;
    if (c == ' ')
      piece = "_";
    else if (IsQSafe(c))
      piece = std::string(1, static_cast<char>(c));
    else
      AppendHex(piece, c, '=');
    if (word.size() + piece.size() > budget) {
      flush();
      out += "\r\n ";
      budget = kEncodedLineWidth - 1 - open.size() - close.size();
    }
    word += piece;
  }
  flush();
  out += "\r\n";
  return out;
}

}  // namespace

std::string Base64(std::string_view data) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(data[i]) << 16) | (static_cast<unsigned char>(data[i + 1]) << 8) |
                 static_cast<unsigned char>(data[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (std::size_t rest = data.size() - i; rest > 0) {
    unsigned v = static_cast<unsigned char>(data[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(data[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Base64Lines(std::string_view data) {
  constexpr std::size_t kBytesPerLine = 57;  // 76 characters of Base64
  std::string out;
  for (std::size_t i = 0; i < data.size(); i += kBytesPerLine) {
    out += Base64(data.substr(i, kBytesPerLine));
    out += "\r\n";
  }
  return out;
}

std::string QuotedPrintable(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find("\r\n", start);
    bool last = end == std::string_view::npos;
    std::string_view line = text.substr(start, last ? std::string_view::npos : end - start);
    std::size_t column = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      bool atEnd = i + 1 == line.size();
      std::string piece;
      if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atEnd))
        piece = std::string(1, static_cast<char>(c));
      else
        AppendHex(piece, c, '=');
      // A soft break "=" keeps every line within 76 characters.
      std::size_t room = atEnd ? 76 : 75;
      if (column + piece.size() > room) {
        out += "=\r\n";
        column = 0;
      }
      out += piece;
      column += piece.size();
    }
    if (last) break;
    out += "\r\n";
    start = end + 2;
  }
  return out;
}

bool IsPlainHeaderText(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

std::string UnstructuredHeader(std::string_view name, std::string_view value) {
  // "=?" in plain text would read as the start of an encoded word.
  std::string folded;
  if (IsPlainHeaderText(value) && value.find("=?") == std::string_view::npos &&
      FoldAtBlanks(name, value, folded))
    return folded;
  return EncodedWordsHeader(name, value);
}

std::string StructuredHeader(std::string_view name, std::string_view value) {
  std::string folded;
  if (FoldAtBlanks(name, value, folded)) return folded;
  // A single address longer than a line allows: nothing can be done but keep it whole.
  return std::string(name) + ": " + std::string(value) + "\r\n";
}

std::string Parameter(std::string_view name, std::string_view value) {
  std::string out(name);
  if (IsPlainHeaderText(value)) {
    out += "=\"";
    for (char c : value) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
    return out;
  }
  out += "*=";
  out += kCharset;
  out += "''";
  for (unsigned char c : value) {
    bool attributeChar = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    if (attributeChar)
      out += static_cast<char>(c);
    else
      AppendHex(out, c, '%');
  }
  return out;
}

}  // namespace corvanta::mime
