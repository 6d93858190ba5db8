// The bid-status table "BidStatus.dbf": a row per registration of a bid, stamped by the stages.
#include <cstring>

#include "rater/OpenedTable.h"
#include "support/AsciiCase.h"
#include "rater/Rater.h"
#include "support/Format.h"
#include "support/Util.h"

namespace corvanta {

namespace {

constexpr const char* kBidStatusTable = "BidStatus";
constexpr const char* kBidTag = "Bid";
constexpr const char* kBidField = "local_bid";
constexpr const char* kReceiveField = "Receive";
constexpr const char* kCannotAppend = "ERROR!!!  Cannot append to BidStatus.dbf";
constexpr const char* kCannotUpdate = "ERROR!!!  Cannot update BidStatus.dbf";

// The tag matches a shorter text as a prefix of its keys; padded to the key's width the seek
// finds only the bid's own rows, never those of a longer name that starts with it.
std::string ExactKey(Data4 table, std::string key) {
  if (Field4* f = d4field(table, kBidField)) {
    const std::size_t width = std::strlen(f4str(f));
    if (key.size() < width) key.resize(width, ' ');
  }
  return key;
}

}  // namespace

std::string TMainRateForm::BidStatusStamp() const {
  const LocalTime t = FClock->Now();
  return Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

void TMainRateForm::AppendBidStatus(const std::string& bid) {
  int rc = kDbError;
  {
    TOpenedTable table(OpenTable(DbfSession, DataFolder + kBidStatusTable, kBidTag));
    if (table) {
      rc = d4appendBlank(table.get());
      if (rc == kDbOk) {
        replace(table.get(), kBidField, AsciiUpper(bid));
        replace(table.get(), kReceiveField, BidStatusStamp());
      }
    }
  }
  if (rc != kDbOk) FDialogs->Message(kApplicationTitle, kCannotAppend, Dialogs::Icon::None);
}

void TMainRateForm::UpdateBidStatus(const std::string& bid, const std::string& field, const std::string& value) {
  int rc = kDbError;
  {
    TOpenedTable table(OpenTable(DbfSession, DataFolder + kBidStatusTable, kBidTag));
    if (table) {
      rc = seek(table.get(), ExactKey(table.get(), AsciiUpper(bid)));
      if (rc == kDbOk) replace(table.get(), field, value.empty() ? BidStatusStamp() : value);
    }
  }
  if (rc != kDbOk) FDialogs->Message(kApplicationTitle, kCannotUpdate, Dialogs::Icon::None);
}

}  // namespace corvanta
