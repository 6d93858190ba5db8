#pragma once
#include <string>

#include "support/Util.h"

namespace corvanta {

// The current row's field as text without trailing blanks (fetch), as a value.
inline std::string FieldText(Data4 table, const char* field) {
  std::string text;
  fetch(table, field, text);
  return text;
}
inline std::string FieldText(const TField& field) {
  std::string text;
  fetch(field, text);
  return text;
}

}  // namespace corvanta
