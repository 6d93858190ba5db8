// The settings file's rewrite: only the lines of the keys written change; permissions, other
// lines and line ends stay.
#include "support/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testsupport/TempDir.h"

namespace corvanta {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

unsigned Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Writes the SMTP host and a new key into the file's text and gives the text written.
std::string Rewrite(const std::string& text) {
  TempDir dir;
  WriteFile(dir / "KivBids.Ini", text);
  TIniFile ini(dir / "KivBids.Ini");
  // The section and key are spelled unlike most of the texts below, so the results show that
  // existing lines keep their own spelling while a new section takes the one written first,
  // "[smtp]".
  ini.WriteString("smtp", "HOST", "relay");
  ini.WriteInteger("SMTP", "Port", 587);
  EXPECT_EQ(ini.ReadString("SMTP", "Host", ""), "relay") << "reads see the writes";
  EXPECT_TRUE(ini.UpdateFile());
  // A second object reads the file afresh, so this checks what reached the disk and not what the
  // first one remembers.
  EXPECT_EQ(TIniFile(dir / "KivBids.Ini").ReadString("SMTP", "Host", ""), "relay");
  return ReadFile(dir / "KivBids.Ini");
}

TEST(IniFile, AWriteChangesOnlyTheLinesOfItsKey) {
  // Within a changed line only the value is new: "Host = old.example  " becomes "Host = relay",
  // with the blanks around '=' kept and the trailing ones gone. A missing key goes right after the
  // last key of its section, ahead of notes and blank lines. A last line without a line end gets
  // none when just its value changes.
  struct Case {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"CR LF line ends, a line without = and comments stay",
       "; settings\r\n[SMTP]\r\nHost = old.example  \r\nnote without equals\r\n# more\r\n\r\n[OSTREL]\r\npassword=p\r\n",
       "; settings\r\n[SMTP]\r\nHost = relay\r\nPort=587\r\nnote without equals\r\n# more\r\n\r\n[OSTREL]\r\npassword=p\r\n"},
      {"a key given twice changes in both lines, as the last one is read",
       "[SMTP]\nhost=a\n[OTHER]\nhost=b\n[smtp]\nHost=c\nPort=25",
       "[SMTP]\nhost=relay\n[OTHER]\nhost=b\n[smtp]\nHost=relay\nPort=587"},
      {"a new section goes at the end after two blank lines, with the file's line end",
       "[OSTREL]\r\nuser=u", "[OSTREL]\r\nuser=u\r\n\r\n\r\n[smtp]\r\nHOST=relay\r\nPort=587\r\n"},
      {"an empty section takes its keys after the header",
       "[SMTP]\n\n\n[X]\n", "[SMTP]\nHOST=relay\nPort=587\n\n\n[X]\n"},
      {"a file without line ends gets LF", "", "[smtp]\nHOST=relay\nPort=587\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Rewrite(c.before), c.after);
  }
}

TEST(IniFile, TheFileKeepsItsPermissionsAndANewOneIsTheOwnersAlone) {
  TempDir dir;
  // With this umask an ordinary new file would be 0644, so the 0600 expected below must come from
  // the settings file's own choice.
  const mode_t mask = ::umask(022);
  const std::string path = dir / "KivBids.Ini";
  {
    TIniFile ini(path);
    ini.WriteString("OSTREL", "password", "secret");
    ASSERT_TRUE(ini.UpdateFile());
  }
  EXPECT_EQ(Mode(path), 0600u);
  for (const unsigned mode : {0640u, 0644u}) {
    ::chmod(path.c_str(), mode);
    TIniFile ini(path);
    ini.WriteInteger("SMTP", "Port", 25);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Mode(path), mode);
  }
  ::umask(mask);
}

TEST(IniFile, AFileThatCannotBeReadIsNeverReplaced) {
  // Root is not held back by file permissions, so the unreadable file could not be set up.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir dir;
  const std::string path = dir / "KivBids.Ini";
  WriteFile(path, "[OSTREL]\npassword=p\n");
  ::chmod(path.c_str(), 0200);
  // Mode 0200 permits writing but not reading. An update that went ahead would know just the new
  // key and would lose the password line, so it has to fail.
  TIniFile ini(path);
  ini.WriteString("SMTP", "Host", "relay");
  EXPECT_FALSE(ini.UpdateFile());
  ::chmod(path.c_str(), 0600);
  EXPECT_EQ(ReadFile(path), "[OSTREL]\npassword=p\n");
}

}  // namespace
}  // namespace corvanta
