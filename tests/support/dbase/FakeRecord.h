#pragma once
// A table record held in memory, for key-expression and index tests.
#include <string>
#include <strings.h>
#include <vector>

#include "support/dbase/RecordView.h"

namespace corvanta::dbase::test {

// A record of named fields held in memory; stands in for the table, which lives elsewhere.
class FakeRecord : public RecordView {
 public:
  FakeRecord& Field(std::string name, char type, int length, int decimals, std::string raw) {
    FieldDesc f{std::move(name), type, length, decimals, static_cast<int>(data_.size())};
    raw.resize(static_cast<std::size_t>(length), type == 'I' || type == 'B' ? '\0' : ' ');
    data_ += raw;
    fields_.push_back(f);
    return *this;
  }
  void Set(const std::string& name, std::string raw) {
    const FieldDesc* f = FindField(name);
    raw.resize(static_cast<std::size_t>(f->length), ' ');
    data_.replace(static_cast<std::size_t>(f->offset), raw.size(), raw);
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

}  // namespace corvanta::dbase::test
