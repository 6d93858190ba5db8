// Writes seed inputs for the fuzz targets, one folder each under <out folder>: for
// dbase_fuzz (see its input layout) from the fixture tables and a table the engine makes
// with tags and memos; for Cdx_fuzz that table's index; for KeyExpr_fuzz the program's
// kinds of key expression. Usage: dbase_fuzz_seeds <fixture folder> <out folder>.
#include <cstdio>
#include <string>

#include "support/CodeBase.h"
#include "support/FileSys.h"
#include "support/Util.h"

using namespace corvanta;

namespace {

std::string Read(const std::string& path) {
  std::string data;
  FileSys::ReadAll(path, data);
  return data;
}

void Put(const std::string& folder, const std::string& name, const std::string& data) {
  FileSys::MakeDirs(folder);
  FileSys::WriteAll(folder + "/" + name, data);
}

void Seed(const std::string& out, const std::string& stem, int n) {
  const std::string dbf = Read(stem + ".dbf"), fpt = Read(stem + ".fpt"), cdx = Read(stem + ".cdx");
  std::string seed(8, '\0');
  for (int i = 0; i < 4; ++i) {
    seed[static_cast<std::size_t>(i)] = static_cast<char>(dbf.size() >> (8 * i));
    seed[static_cast<std::size_t>(4 + i)] = static_cast<char>(fpt.size() >> (8 * i));
  }
  Put(out + "/dbase_fuzz", "seed" + std::to_string(n), seed + dbf + fpt + cdx);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string fixtures = argv[1], out = argv[2];
  FileSys::MakeDirs(out);
  int n = 0;
  for (const char* f : {"fox_memo", "vfp", "db3_plain"}) Seed(out, fixtures + "/" + f, n++);

  const Code4 s = OpenData();
  const std::string stem = out + "/tail";
  Field4Info fields[] = {{"MARKET", 'C', 1, 0, 0}, {"LETTER", 'L', 1, 0, 0}, {"SVC_LEVEL", 'N', 2, 0, 0},
                         {"ZONE", 'N', 6, 2, 0},   {"NOTES", 'M', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};
  Tag4Info tags[] = {{"SHIPSERV", "market+IIF(letter,\"1\",\"0\")+STR(svc_level,2)", nullptr, 0, 0},
                     {"ZONE", "zone", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  Data4 t = d4create(s, stem.c_str(), fields, tags);
  for (int i = 0; i < 300; ++i) {
    d4appendBlank(t);
    replace(t, "market", i % 3 == 0 ? "D" : "S");
    treplace(t, "letter", i % 2 == 0);
    ireplace(t, "svc_level", i % 6);
    dreplace(t, "zone", i * 0.5 - 20);
    if (i % 50 == 0) replace(t, "notes", "memo " + std::to_string(i));
  }
  d4close(t);
  CloseData(s);
  Seed(out, stem, n++);
  Put(out + "/Cdx_fuzz", "tail.cdx", Read(stem + ".cdx"));
  for (const char* ext : {".dbf", ".fpt", ".cdx"}) FileSys::DeleteFile(stem + ext);

  // Key expressions, each with a record's bytes after the line (see KeyExpr_fuzz).
  int k = 0;
  for (const char* expr : {"c+IIF(l,\"1\",\"0\")+STR(n,2)", "UPPER(c)+DTOS(d)", "n", "i",
                           "STR(n,8,2)+LOWER(SUBSTR(c,2,3))", "ALLTRIM(c)+RIGHT(c,2)", "IIF(n>1.AND..NOT.l,c,\"x\")"})
    Put(out + "/KeyExpr_fuzz", "expr" + std::to_string(k++), std::string(expr) + "\nAbc\xe9\xff   x 12.50 99.125");
  std::printf("%d table seeds, 1 index seed, %d expression seeds in %s\n", n, k, out.c_str());
  return 0;
}
