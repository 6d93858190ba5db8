// Feeds arbitrary bytes as a table, its memo file and its compound index to the engine:
// open, scan every field, walk and seek every tag, then change, append, pack and close.
// Input: 4-byte LE length of the .dbf, 4-byte LE length of the .fpt, the .dbf, the .fpt,
// and the rest as the .cdx (none when empty). The memo bytes serve as .fpt and as .dbt.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MemEnv.h"
#include "support/CodeBase.h"
#include "support/Util.h"
#include "support/dbase/Memo.h"
#include "support/dbase/Session.h"
#include "support/dbase/TableFiles.h"

using namespace corvanta;

namespace {

std::uint32_t Length(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void Scan(Data4 t, int limit) {
  Field4Info* info = d4fieldInfo(t);
  std::string text;
  int n = 0;
  for (int rc = d4top(t); rc == kDbOk && n < limit; rc = d4skip(t, 1), ++n) {
    for (Field4Info* f = info; f && f->name; ++f) {
      fetch(t, f->name, text);
      f4str(d4field(t, f->name));
      dfetch(t, f->name);
      tfetch(t, f->name);
      ifetch(t, f->name);
    }
  }
  CodeBaseFree(info);
}

// The table file must open (without its index) after anything the engine wrote.
void MustOpen(fuzz::MemEnv& env, const std::string& path) {
  dbase::TableOptions options;
  options.openIndex = false;
  std::string error;
  if (!dbase::Table::Open(env, path, options, error)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const std::size_t dbfLen = Length(data), fptLen = Length(data + 4);
  if (dbfLen > size - 8 || fptLen > size - 8 - dbfLen) return 0;
  const char* p = reinterpret_cast<const char*>(data) + 8;
  fuzz::MemEnv env;
  env.Put("t.dbf", std::string(p, dbfLen));
  env.Put("t.fpt", std::string(p + dbfLen, fptLen));
  env.Put("t.dbt", std::string(p + dbfLen, fptLen));
  const std::size_t cdxLen = size - 8 - dbfLen - fptLen;
  if (cdxLen > 0) env.Put("t.cdx", std::string(p + dbfLen + fptLen, cdxLen));

  const Code4 session = OpenData();
  dbase::Handles::FindSession(session)->env = &env;
  Data4 t = mOpen(session, "t", "");
  if (t != 0) {
    Scan(t, 5000);
    dbase::Table& table = *dbase::Handles::FindTable(t)->table;
    const bool wasSound = table.Healthy();
    for (const std::string& tag : table.TagNames()) {
      if (!table.SelectTag(tag)) continue;
      Scan(t, 200);
      for (const char* key : {"", "A", "1", " 7", "zz"}) {
        d4seek(t, key);
        d4seekNext(t, key);
        d4skip(t, -1);
      }
      d4bottom(t);
      d4skip(t, -3);
    }
    table.SelectTag("");
    const bool indexed = table.Index() != nullptr;
    // A pack over whatever the index holds, then new keys that take the pages it freed.
    d4pack(t);
    if (d4top(t) == kDbOk && table.FieldCount() > 0) {
      const std::string name = table.Field(0).name;  // a pack replaces the header
      replace(t, name, "fuzz");
      for (int i = 0; i < 40 && d4appendBlank(t) == kDbOk; ++i) replace(t, name, std::to_string(i));
      d4go(t, 1);
      d4delete(t);
      d4pack(t);
    }
    d4close(t);
    if (wasSound) MustOpen(env, "t.dbf");
    // Whatever the calls met, they never broke the index's header or tag directory: the
    // index opens again.
    if (indexed) {
      const Data4 again = mOpen(session, "t", "");
      if (again == 0) std::abort();
      d4close(again);
    }
  }
  CloseData(session);

  // A repaired table opens, unless its memo file is beyond use.
  env.Put("r.dbf", std::string(p, dbfLen));
  env.Put("r.fpt", std::string(p + dbfLen, fptLen));
  env.Put("r.dbt", std::string(p + dbfLen, fptLen));
  std::string error;
  if (dbase::TableFiles::Repair(env, "r.dbf", error)) {
    auto file = env.Open("r.dbf", dbase::Env::Mode::Read);
    dbase::DbfHeader header;
    if (!dbase::ReadHeader(*file, header, error)) std::abort();
    const dbase::MemoKind memo = header.Memo();
    if (memo == dbase::MemoKind::None ||
        dbase::MemoFile::Open(env, std::string("r") + dbase::MemoFile::Extension(memo), memo, false, error))
      MustOpen(env, "r.dbf");
  }
  return 0;
}
