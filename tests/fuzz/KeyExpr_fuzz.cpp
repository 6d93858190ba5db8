// libFuzzer target: arbitrary text as a key expression, compiled and evaluated.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "../support/dbase/FakeRecord.h"
#include "support/dbase/KeyExpr.h"

namespace {

using namespace corvanta::dbase;

// A field of every indexable type, filled from the fuzzer's bytes after the expression.
test::FakeRecord MakeRecord(const std::string& bytes) {
  test::FakeRecord r;
  std::size_t at = 0;
  // Each field takes the next bytes of its own length: c gets bytes 0 to 9, n 10 to 17, and so on
  // up to 57. With 12 bytes, n gets two and later fields are empty. The test on at matters because
  // substr throws once at is past the end.
  for (const auto& [name, type, length] : std::vector<std::tuple<const char*, char, int>>{
           {"c", 'C', 10}, {"n", 'N', 8}, {"f", 'F', 6}, {"b", 'B', 8}, {"y", 'Y', 8},
           {"i", 'I', 4}, {"d", 'D', 8}, {"l", 'L', 1}, {"m", 'M', 4}}) {
    r.Field(name, type, length, 2, at < bytes.size() ? bytes.substr(at, static_cast<std::size_t>(length)) : "");
    at += static_cast<std::size_t>(length);
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string text = input.substr(0, split);
  // Without a newline the whole input is the expression. The check is needed because npos + 1
  // wraps to 0, which would fill the record with the expression text.
  const test::FakeRecord record = MakeRecord(split == std::string::npos ? std::string() : input.substr(split + 1));
  std::string error;
  const auto expr = KeyExpr::Compile(text, record, &error);
  if (!expr) return 0;
  const std::string key = expr->Evaluate(record);
  if (key.size() != static_cast<std::size_t>(expr->Length())) __builtin_trap();
  const std::string seek = expr->SeekKey(text);
  // A search key may be shorter than the index key but not longer, while Evaluate must fill the
  // length exactly.
  if (seek.size() > static_cast<std::size_t>(expr->Length())) __builtin_trap();
  return 0;
}
