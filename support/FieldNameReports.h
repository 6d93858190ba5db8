#pragma once
#include "support/CodeBase.h"

namespace corvanta {

// Keeps the session's reports of unknown field names off while a stage probes fields, and
// switches them on again however the stage ends.
class TFieldNameReportsOff {
 public:
  explicit TFieldNameReportsOff(Code4 session) : session_(session) { code4errFieldName(session_, 0); }
  ~TFieldNameReportsOff() { code4errFieldName(session_, 1); }
  TFieldNameReportsOff(const TFieldNameReportsOff&) = delete;
  TFieldNameReportsOff& operator=(const TFieldNameReportsOff&) = delete;

 private:
  Code4 session_;
};

}  // namespace corvanta
