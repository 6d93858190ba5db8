// The program's dBase session and the index tags start-up makes sure of.
#include "rater/BidStatusTable.h"
#include "rater/RaterCore.h"
#include "support/FileSys.h"
#include "support/Util.h"

namespace corvanta {

namespace {

// Checks a table's tag when its ".cdx" exists, else creates it; neither result counts.
void EnsureTag(Code4 session, const std::string& table, const char* tag, const char* expression) {
  const Tag4Info tags[] = {{tag, expression, nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  if (FileSys::FileExists(table + ".cdx")) CheckForTag(session, table, tags);
  else CreateIndex(session, table, tags);
}

}  // namespace

void TRaterCore::OpenDbfSession() {
  DbfSession = OpenData();
  FDbfSessionOpen = true;
  code4setClock(DbfSession, FClock);
  code4setEnv(DbfSession, FFiles.get());
  // The engine's reports (unknown fields outside probes, damaged files, numbers too wide for
  // their field) go to the memo and the day log, never to a box: nobody may be there to
  // close it. A report repeated row after row is written once.
  code4setErrorCallback(DbfSession, [this](const std::string& message) {
    const std::string line = kDbfReport + message;
    if (Memo().Count() > 0 && Memo().Last() == line) return;
    WriteStatus("", line, false);
  });
}

void TRaterCore::CloseDbfSession() {
  if (FDbfSessionOpen) CloseData(DbfSession);
  FDbfSessionOpen = false;
  DbfSession = 0;
}

void TRaterCore::EnsureIndexes() {
  EnsureTag(DbfSession, DataFolder + "USpostal", "ZIP", "postal");
  EnsureTag(DbfSession, DataFolder + bidstatus::kTable, bidstatus::kTag, bidstatus::kKeyExpression);
}

}  // namespace corvanta
