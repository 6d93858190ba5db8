// The bid-status table "BidStatus.dbf": a row per registration of a bid, stamped by the stages.
#include <cstring>

#include "rater/BidStatusTable.h"
#include "rater/RaterCore.h"
#include "support/AsciiCase.h"
#include "support/Format.h"
#include "support/OpenedTable.h"
#include "support/Util.h"

namespace corvanta {

namespace {

constexpr const char* kCannotAppend = "ERROR!!!  Cannot append to BidStatus.dbf";
constexpr const char* kCannotUpdate = "ERROR!!!  Cannot update BidStatus.dbf";

// The tag matches a shorter text as a prefix of its keys; padded to the key's width the seek
// finds only the bid's own rows, never those of a longer name that starts with it.
std::string ExactKey(Data4 table, std::string key) {
  if (Field4* f = d4field(table, bidstatus::kBid)) {
    const std::size_t width = std::strlen(f4str(f));
    if (key.size() < width) key.resize(width, ' ');
  }
  return key;
}

}  // namespace

std::string TRaterCore::BidStatusStamp() const {
  const LocalTime t = Now();
  return Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

void TRaterCore::AppendBidStatus(const std::string& bid) {
  int rc = kDbError;
  {
    TOpenedTable table(OpenTable(DbfSession, DataFolder + bidstatus::kTable, bidstatus::kTag));
    if (table) {
      rc = d4appendBlank(table.get());
      if (rc == kDbOk) {
        replace(table.get(), bidstatus::kBid, AsciiUpper(bid));
        replace(table.get(), bidstatus::kReceive, BidStatusStamp());
      }
      // The row reaches the file at the close: a write that fails there (a full disk) is a
      // failed append.
      const int closed = table.Close();
      if (rc == kDbOk) rc = closed;
    }
  }
  if (rc != kDbOk) FDialogs->Message(kApplicationTitle, kCannotAppend, Dialogs::Icon::None);
}

void TRaterCore::UpdateBidStatus(const std::string& bid, const std::string& field, const std::string& value) {
  int rc = kDbError;
  {
    TOpenedTable table(OpenTable(DbfSession, DataFolder + bidstatus::kTable, bidstatus::kTag));
    if (table) {
      rc = seek(table.get(), ExactKey(table.get(), AsciiUpper(bid)));
      if (rc == kDbOk) replace(table.get(), field, value.empty() ? BidStatusStamp() : value);
      // The stamp is written at the close; a failed write there is a failed update.
      const int closed = table.Close();
      if (rc == kDbOk) rc = closed;
    }
  }
  if (rc != kDbOk) FDialogs->Message(kApplicationTitle, kCannotUpdate, Dialogs::Icon::None);
}

}  // namespace corvanta
