// libFuzzer target: arbitrary text as a key expression, compiled and evaluated.
#include <cstdint>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "support/dbase/KeyExpr.h"

namespace {

using namespace corvanta::dbase;

// One record with a field of every indexable type; the fuzzer's bytes after the
// expression fill the record.
class FakeRecord : public RecordView {
 public:
  explicit FakeRecord(std::string data) : data_(std::move(data)) {
    int offset = 0;
    for (const auto& [name, type, length] : std::vector<std::tuple<const char*, char, int>>{
             {"c", 'C', 10}, {"n", 'N', 8}, {"f", 'F', 6}, {"b", 'B', 8}, {"y", 'Y', 8},
             {"i", 'I', 4}, {"d", 'D', 8}, {"l", 'L', 1}, {"m", 'M', 4}}) {
      fields_.push_back(FieldDesc{name, type, length, 2, offset});
      offset += length;
    }
    data_.resize(static_cast<std::size_t>(offset), ' ');
  }
  const FieldDesc* FindField(std::string_view name) const override {
    for (const FieldDesc& f : fields_) {
      if (f.name.size() == name.size() && strncasecmp(f.name.data(), name.data(), name.size()) == 0) return &f;
    }
    return nullptr;
  }
  std::string_view Raw(const FieldDesc& f) const override {
    return std::string_view(data_).substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length));
  }

 private:
  std::vector<FieldDesc> fields_;
  std::string data_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string text = input.substr(0, split);
  const FakeRecord record(split == std::string::npos ? std::string() : input.substr(split + 1));
  std::string error;
  const auto expr = KeyExpr::Compile(text, record, &error);
  if (!expr) return 0;
  const std::string key = expr->Evaluate(record);
  if (key.size() != static_cast<std::size_t>(expr->Length())) __builtin_trap();
  const std::string seek = expr->SeekKey(text);
  if (seek.size() > static_cast<std::size_t>(expr->Length())) __builtin_trap();
  return 0;
}
