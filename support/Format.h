#pragma once
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace corvanta {

// Raised when a format and its arguments do not fit together; the message names the format.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One argument of Format, remembering its kind so a placeholder can check it.
class FormatArg {
 public:
  enum class Kind { Integer, Float, Text };

  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                             !std::is_same_v<T, char>,
                                         int> = 0>
  FormatArg(T v) : kind_(Kind::Integer), int_(static_cast<std::int64_t>(v)) {}
  template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
  FormatArg(T v) : kind_(Kind::Float), float_(static_cast<double>(v)) {}
  FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}
  FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}
  FormatArg(const char* s) : kind_(Kind::Text), text_(s ? s : "") {}
  FormatArg(char c) : kind_(Kind::Text), ch_(c), text_(&ch_, 1) {}
  FormatArg(const FormatArg& o) : kind_(o.kind_), int_(o.int_), float_(o.float_), ch_(o.ch_), text_(o.text_) {
    if (o.text_.data() == &o.ch_) text_ = std::string_view(&ch_, 1);
  }
  FormatArg& operator=(const FormatArg&) = delete;

  Kind kind() const { return kind_; }
  std::int64_t integer() const { return int_; }
  double floating() const { return float_; }
  std::string_view text() const { return text_; }

 private:
  Kind kind_;
  std::int64_t int_ = 0;
  double float_ = 0.0;
  char ch_ = 0;
  std::string_view text_;
};

// printf-style formatting with the placeholders the program's texts use:
// %[-][width][.precision]type with type d, u, x, s, f, e, g, n, and %%.
// %d's precision is the minimum digit count ("%.3d" of 7 is "007"), %s's the maximum length.
// Decimal texts always use a period. A placeholder without an argument, or with an argument
// of another kind, raises FormatError.
std::string FormatList(std::string_view fmt, std::initializer_list<FormatArg> args);

template <typename... Args>
std::string Format(std::string_view fmt, const Args&... args) {
  return FormatList(fmt, {FormatArg(args)...});
}

// A double as fixed decimal text with a period, whatever the locale ("%.*f").
std::string FormatFixed(double value, int decimals);

}  // namespace corvanta
