// Stage 2: every shipment row of the bid's Tail is priced through the rating engine and the
// charges and zone are written back into the row.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "rater/BidStatusTable.h"
#include "rater/RaterCore.h"
#include "stages/BidLeftovers.h"
#include "stages/BidTables.h"
#include "stages/FieldText.h"
#include "support/OpenedTable.h"
#include "support/AsciiCase.h"
#include "support/Format.h"
#include "support/Util.h"

namespace corvanta {

using namespace bidtables;

namespace {

constexpr const char* kRating = "Rating...";
constexpr const char* kNotRated = "NOT Rated!";
constexpr const char* kProgress = "Rating... - %s %d";
constexpr const char* kOk = "Ok";
constexpr const char* kOpenError = "ERROR Opening: ";
constexpr const char* kNoEngine = "ERROR No rating engine: ";
constexpr const char* kBillOption = "P/P";
constexpr const char* kCanada = "CA";
constexpr const char* kUnitedStates = "US";
// A Canadian forward sortation area alone is completed to a full code for the lookups.
constexpr std::size_t kShortCanadianPostal = 3;
constexpr const char* kCanadianCompletion = "1A1";
constexpr int kProgressEvery = 7;
constexpr std::int32_t kNotRateable = -1;

// What one pricing gave; all zero when the engine could not price the shipment.
struct TCharges {
  double charge = 0;
  double additional = 0;
  std::int32_t surcharge = 0;
};

// The Tail's fields that the rating reads and writes, looked up once.
struct TRateFields {
  explicit TRateFields(Data4 tail)
      : fromPost(tail, tail::from_post), postal(tail, tail::postal), city(tail, tail::city),
        ctryCode(tail, tail::ctry_code), totPcs(tail, tail::tot_pcs), totWgt(tail, tail::tot_wgt),
        svcLevel(tail, tail::svc_level), letter(tail, tail::letter), svcCode(tail, tail::svc_code),
        charge(tail, tail::charge), addcharge(tail, tail::addcharge), xAreachg(tail, tail::xAreachg),
        totCharge(tail, tail::tot_charge), zone(tail, tail::zone) {}
  TField fromPost, postal, city, ctryCode, totPcs, totWgt, svcLevel, letter, svcCode;
  TField charge, addcharge, xAreachg, totCharge, zone;
};

// The rating of one bid's rows on the window's one engine session.
class TRating {
 public:
  TRating(TRaterCore& core, const std::string& bid) : core_(core), e_(core.EngineEntryPoints), bid_(bid) {}

  // Steps 1 to 7; false when a table could not be opened or read.
  bool Run();

 private:
  void RateRow(const TRateFields& tail);
  // A place lookup into `out`: the buffer's text up to its first NUL.
  void Lookup(void (*fn)(const char*, char*), const std::string& postal, std::string& out) const {
    char buffer[kEngineLookupSize] = {};
    fn(postal.c_str(), buffer);
    buffer[kEngineLookupSize - 1] = '\0';
    out.assign(buffer);
  }
  void DescribePackages(std::int32_t level, int pieces, double weight) {
    e_.SetShipPkgDetails(s_, 0, level, kBillOption, 0, 0, 0, 0, 0);
    for (int i = 0; i < pieces; ++i) {
      e_.AddPackage(s_, 0, 0, 0, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0);
      core_.HandleMessages();
    }
  }
  // Reads the charges when the engine can calculate the shipment.
  bool Calculate(TCharges& c) {
    if (!CalculateOk(e_.Calculate(s_))) return false;
    double unused[4] = {};
    e_.GetShipmentCharges(s_, &c.charge, &unused[0], &unused[1], &unused[2], &unused[3], &c.additional,
                          &c.surcharge);
    return true;
  }
  // The country's name into `name`; empty when the code is empty or Country does not hold
  // exactly it.
  void CountryName(const std::string& code, std::string& name) const;

  TRaterCore& core_;
  const TEngineEntryPoints& e_;
  std::int32_t s_ = 0;  // the session, taken once it is ready for this bid
  const std::string& bid_;
  std::string origin_;
  std::string current_;
  bool perShipment_ = false;
  Data4 country_ = 0;
  Field4* countryCode_ = nullptr;
  TField countryName_;
  // A row's texts, kept for their room.
  std::string wanted_, postal_, city_, code_, state_, name_;
};

bool TRating::Run() {
  if (!e_.Complete() || !core_.EngineSessionOpen()) {
    if (core_.Log) core_.Log->Flush(kNoEngine + core_.EngineDllPath);
    return false;
  }
  RemoveLeftoverIndexes(core_.RecvFolder, bid_);
  {
    TOpenedTable head(TRaterCore::OpenTable(core_.DbfSession, BidFile(core_.RecvFolder, bid_, kHeadDbf), ""));
    if (!head) return false;
    core_.WriteStatus(bid_, kRating, false);
    const bool multiOnly = tfetch(head.get(), head::mult_only);
    // Single rating cannot be switched off: a bid without it gets a session of its own.
    if (multiOnly && core_.EngineSingleRate() && !core_.RenewEngineSession()) return false;
    s_ = core_.EngineSession;
    origin_ = FieldText(head.get(), head::postal);
    e_.NewSource(s_, origin_.c_str());
    if (!multiOnly) core_.SetEngineSingleRate();
    perShipment_ = TRaterCore::HasField(head.get(), head::m_o_b) && tfetch(head.get(), head::m_o_b);
  }

  const std::string countryPath = core_.DataFolder + country::kTable;
  TOpenedTable country(TRaterCore::OpenTable(core_.DbfSession, countryPath, country::kTag));
  if (!country) {
    if (core_.Log) core_.Log->Flush(kOpenError + countryPath);
    return false;
  }
  country_ = country.get();
  // The tag matches a shorter text as a prefix of its keys; the found row must hold the code.
  if (TRaterCore::HasField(country_, country::kTag)) countryCode_ = d4field(country_, country::kTag);
  countryName_ = TField(country_, country::name);

  TOpenedTable tail(TRaterCore::OpenTable(core_.DbfSession, BidFile(core_.RecvFolder, bid_, kTailDbf), ""));
  if (!tail) return false;
  current_ = origin_;
  perShipment_ = perShipment_ && TRaterCore::HasField(tail.get(), tail::from_post);

  const TRateFields fields(tail.get());
  code4errorCode(core_.DbfSession, 0);  // a charge too wide for its field is reported and sets it
  int counter = 0;
  int rc = d4top(tail.get());
  for (; rc == kDbOk; rc = d4skip(tail.get(), 1)) {
    if (++counter % kProgressEvery == 1) {
      core_.Memo().ShowProgress(Format(kProgress, bid_, counter));
      core_.HandleMessages();
    }
    RateRow(fields);
  }
  return rc == kDbEof && code4errorCode(core_.DbfSession, 0) == 0;
}

void TRating::CountryName(const std::string& code, std::string& name) const {
  name.clear();
  if (code.empty() || seek(country_, code) != kDbOk) return;
  if (countryCode_) {
    std::string_view found = f4str(countryCode_);
    found = found.substr(0, found.find_last_not_of(' ') + 1);
    if (found != code) return;
  }
  fetch(countryName_, name);
}

void TRating::RateRow(const TRateFields& tail) {
  if (perShipment_) {
    fetch(tail.fromPost, wanted_);
    if (wanted_.empty()) wanted_ = origin_;
    if (wanted_ != current_) e_.NewSource(s_, wanted_.c_str());
    current_ = wanted_;
  }

  std::string& postal = postal_;
  std::string& city = city_;
  std::string& code = code_;
  std::string& state = state_;
  std::string& countryName = name_;
  fetch(tail.postal, postal);
  fetch(tail.city, city);
  fetch(tail.ctryCode, code);
  state.clear();
  CountryName(code, countryName);

  int pieces = ifetch(tail.totPcs);
  if (pieces < 1) pieces = 1;
  const double weight = dfetch(tail.totWgt) / pieces;
  const std::int32_t level = ifetch(tail.svcLevel);

  TCharges first;
  std::int32_t zone = 0;
  if (!countryName.empty()) {
    if (code == kCanada) {
      if (postal.size() == kShortCanadianPostal) postal += kCanadianCompletion;
      Lookup(e_.GetCdnProv, postal, state);
      if (city.empty()) Lookup(e_.GetCdnCity, postal, city);
    } else if (code == kUnitedStates) {
      Lookup(e_.GetUSState, postal, state);
      if (city.empty()) Lookup(e_.GetUSCity, postal, city);
    }
    e_.NewShipment(s_, postal.c_str(), city.c_str(), state.c_str(), code.c_str(), countryName.c_str());
    if (tfetch(tail.letter)) {
      e_.SetShipENVDetails(s_, level, kBillOption, 0, 0, 0, 0, 0, 0, 0);
      core_.HandleMessages();
    } else {
      DescribePackages(level, pieces, weight);
    }
    if (Calculate(first)) {
      e_.GetShipmentZone(s_, &zone, level);
      if (zone == kNotRateable) {
        first = TCharges{};
        zone = 0;
      } else {
        zone = e_.EasyZone(ifetch(tail.svcCode), zone, code.c_str());
      }
    }
  }

  core_.HandleMessages();
  dreplace(tail.charge, first.charge);
  dreplace(tail.addcharge, first.additional);
  dreplace(tail.xAreachg, static_cast<double>(first.surcharge));
  dreplace(tail.totCharge, first.charge);
  ireplace(tail.zone, zone);

  // A rated package row is priced again at a total weight of 1.0; that charge is its addcharge.
  if (!tfetch(tail.letter)) {
    e_.ClearPackages(s_);
    if (zone != 0) {
      TCharges second;
      DescribePackages(level, pieces, 1.0 / pieces);
      Calculate(second);
      dreplace(tail.addcharge, second.charge);
      e_.ClearPackages(s_);
    }
  }
}

}  // namespace

bool TRaterCore::HasField(Data4 table, const std::string& name) {
  const std::string wanted = AsciiLower(name);
  std::unique_ptr<Field4Info, void (*)(void*)> info(d4fieldInfo(table), CodeBaseFree);
  for (Field4Info* f = info.get(); f && f->name; ++f)
    if (AsciiLower(f->name) == wanted) return true;
  return false;
}

void TRaterCore::RateShipments(const std::string& bid) {
  if (TRating(*this, bid).Run()) {
    UpdateBidStatus(bid, bidstatus::kRate, "");
    WriteStatus("", kOk, true);
  } else {
    WriteStatus(bid, kNotRated, false);
  }
}

}  // namespace corvanta
