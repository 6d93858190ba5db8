// A memo that cannot be read: reported to the caller and the session, and never copied
// into another table as an empty memo.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/CodeBase.h"
#include "support/Util.h"
#include "testsupport/DbfSession.h"

namespace corvanta {
namespace {

using test::DbfSession;
using test::ReadFile;
using test::WriteFile;

std::string Patched(std::string bytes, std::size_t at, const std::string& with) {
  bytes.replace(at, with.size(), with);
  return bytes;
}

std::string Fetch(Data4 t, const char* field) {
  std::string v;
  fetch(t, field, v);
  return v;
}

// name -> memo text of the sound fixture.
std::map<std::string, std::string> SoundMemos(DbfSession& s) {
  std::map<std::string, std::string> memos;
  Data4 t = mOpen(s.handle(), s / "fox_memo", "");
  for (int rc = d4top(t); rc == kDbOk; rc = d4skip(t, 1)) memos[Fetch(t, "name")] = Fetch(t, "notes");
  d4close(t);
  return memos;
}

// Where row `row`'s memo reference lies in the table file, and the block it names.
std::size_t MemoAt(DbfSession& s, int row) {
  const std::string dbf = ReadFile(s / "fox_memo.dbf");
  const std::size_t header = static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8;
  const std::size_t record = static_cast<unsigned char>(dbf[10]) | static_cast<unsigned char>(dbf[11]) << 8;
  const std::size_t notes = 51;  // the memo field's offset in the record
  return header + static_cast<std::size_t>(row - 1) * record + notes;
}
unsigned long long MemoBlock(DbfSession& s, int row) { return std::stoull(ReadFile(s / "fox_memo.dbf").substr(MemoAt(s, row), 10)); }

struct Damage {
  const char* what;
  std::function<void(DbfSession&)> apply;
};

// Each leaves row 3 ("Gamma", a memo of several blocks) unreadable.
std::vector<Damage> Damages() {
  const auto fpt = [](std::function<std::string(const std::string&)> change) {
    return [change](DbfSession& s) { WriteFile(s / "fox_memo.fpt", change(ReadFile(s / "fox_memo.fpt"))); };
  };
  return {
      {"memo file cut", fpt([](const std::string& f) { return f.substr(0, 600); })},
      {"memo length past the end", [](DbfSession& s) {
         const std::string fpt = ReadFile(s / "fox_memo.fpt");
         const unsigned blockSize = static_cast<unsigned char>(fpt[6]) << 8 | static_cast<unsigned char>(fpt[7]);
         WriteFile(s / "fox_memo.fpt", Patched(fpt, MemoBlock(s, 3) * blockSize + 4, "\x7f\xff\xff\xff"));
       }},
      {"memo reference past the block range", [](DbfSession& s) {
         std::string wrapped = std::to_string(MemoBlock(s, 3) + (1ull << 32));
         wrapped.insert(0, 10 - wrapped.size(), ' ');
         WriteFile(s / "fox_memo.dbf", Patched(ReadFile(s / "fox_memo.dbf"), MemoAt(s, 3), wrapped));
       }},
  };
}

TEST(DbfMemoDamage, AnUnreadableMemoIsReportedToTheCallerAndTheSession) {
  for (const Damage& d : Damages()) {
    SCOPED_TRACE(d.what);
    DbfSession s;
    s.CopyFixture("fox_memo");
    d.apply(s);
    std::vector<std::string> reports;
    code4setErrorCallback(s.handle(), [&](const std::string& m) { reports.push_back(m); });
    code4errFieldName(s.handle(), 0);
    Data4 t = mOpen(s.handle(), s / "fox_memo", "");
    ASSERT_NE(t, 0u);
    ASSERT_EQ(d4go(t, 1), kDbOk);
    EXPECT_EQ(Fetch(t, "notes"), "first memo");
    EXPECT_EQ(code4errorCode(s.handle(), 0), 0);
    EXPECT_TRUE(reports.empty());

    ASSERT_EQ(d4go(t, 3), kDbOk);
    EXPECT_EQ(Fetch(t, "notes"), "");
    EXPECT_EQ(code4errorCode(s.handle(), 0), kDbError);
    EXPECT_STREQ(f4str(d4field(t, "notes")), "");
    EXPECT_EQ(code4errorCode(s.handle(), 0), kDbError);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].find("memo of field NOTES in record 3"), std::string::npos) << reports[0];
    EXPECT_EQ(Fetch(t, "name"), "Gamma");  // the other fields read as they are

    // Clearing the damaged memo of its own row is a repair.
    replace(t, "notes", "");
    ASSERT_EQ(d4go(t, 3), kDbOk);
    code4errorCode(s.handle(), 0);
    EXPECT_EQ(Fetch(t, "notes"), "");
    EXPECT_EQ(code4errorCode(s.handle(), 0), 0);
    EXPECT_EQ(d4close(t), kDbOk);
  }
}

// The expansion's copy: every field of each row through f4str (or fetch) into replace.
TEST(DbfMemoDamage, ACopyNeverStoresAnEmptyMemoForOneItCouldNotRead) {
  for (const bool viaFetch : {false, true}) {
    for (const Damage& d : Damages()) {
      SCOPED_TRACE(std::string(d.what) + (viaFetch ? ", fetch" : ", f4str"));
      DbfSession s;
      s.CopyFixture("fox_memo");
      const auto sound = SoundMemos(s);
      d.apply(s);
      ASSERT_EQ(CopyStru(s / "fox_memo", s / "copy"), kDbOk);
      std::vector<std::string> reports;
      code4setErrorCallback(s.handle(), [&](const std::string& m) { reports.push_back(m); });

      Data4 src = mOpen(s.handle(), s / "fox_memo", "");
      Data4 dst = mOpen(s.handle(), s / "copy", "");
      ASSERT_NE(src, 0u);
      ASSERT_NE(dst, 0u);
      Field4Info* fields = d4fieldInfo(src);
      int copied = 0;
      for (int rc = d4top(src); rc == kDbOk; rc = d4skip(src, 1)) {
        if (d4appendBlank(dst) != kDbOk) break;
        for (Field4Info* f = fields; f->name; ++f) {
          std::string value;
          if (viaFetch) {
            fetch(src, f->name, value);
          } else {
            value = f4str(d4field(src, f->name));
          }
          replace(dst, f->name, value);
        }
        ++copied;
      }
      CodeBaseFree(fields);
      EXPECT_LE(copied, 3);  // the append after a damaged row is refused
      EXPECT_EQ(d4close(dst), kDbError);
      d4close(src);
      ASSERT_FALSE(reports.empty());
      EXPECT_NE(reports.back().find("was not stored"), std::string::npos) << reports.back();

      // What the target holds is whole: no row stands there with its memo lost.
      Data4 copy = mOpen(s.handle(), s / "copy", "");
      ASSERT_NE(copy, 0u);
      for (int rc = d4top(copy); rc == kDbOk; rc = d4skip(copy, 1)) {
        const std::string name = Fetch(copy, "name");
        EXPECT_EQ(Fetch(copy, "notes"), sound.at(name)) << name;
      }
      EXPECT_LT(d4recCount(copy), 3);
      d4close(copy);
    }
  }
}

}  // namespace
}  // namespace corvanta
