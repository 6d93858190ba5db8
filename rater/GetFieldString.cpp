/*
 * Reads a named field of a table as text; an unknown name shows a message and gives "", just as an
 * empty field does.
 */
#include "rater/RaterCore.h"

namespace corvanta {

std::string GetFieldString(Data4 table, const std::string& field, Dialogs& dialogs) {
  Field4* f = d4field(table, field.c_str());
  if (!f) {
    dialogs.Message(kApplicationTitle, "Field " + field + " in " + d4fileName(table) + " does not exist",
                    Dialogs::Icon::None);
    return {};
  }
  const char* text = f4str(f);
  // A null pointer must not reach std::string's constructor.
  return text ? text : "";
}

}  // namespace corvanta
