// Stage 1: a portfolio bid's Tail gets copies of its received shipments at the service
// levels the bid did not select, each marked auto_gen; earlier copies go first.
#include <memory>
#include <string>
#include <vector>

#include "rater/BidStatusTable.h"
#include "rater/RaterCore.h"
#include "stages/BidLeftovers.h"
#include "stages/BidTables.h"
#include "stages/ExpansionWalk.h"
#include "stages/FieldText.h"
#include "support/AsciiCase.h"
#include "support/FieldNameReports.h"
#include "support/OpenedTable.h"
#include "support/FileSys.h"
#include "support/Format.h"
#include "support/Util.h"

namespace corvanta {

using namespace bidtables;

namespace {

constexpr const char* kExpanding = "Expanding...";
constexpr const char* kNotExpanded = "Not Expanded...";
constexpr const char* kOk = "Ok";
constexpr const char* kOpenError = "ERROR Opening: ";
constexpr const char* kIndexError = "ERROR Indexing: ";
constexpr const char* kRemoveError = "ERROR Removing copies: ";
constexpr int kRemovalMessageEvery = 9;
// Services of these words are never generated.
constexpr const char* kExcludedWords[] = {"single", "economy"};

// One field of the Tail being copied: its handle (its raw value) and its store.
struct TTailField {
  Field4* field;
  TField store;
};

// The fields every copy sets after its copied values, looked up once.
struct TCopyFields {
  explicit TCopyFields(Data4 tail)
      : svcLevel(tail, tail::svc_level), svcCode(tail, tail::svc_code), svcDesc(tail, tail::svc_desc),
        letter(tail, tail::letter), totPcs(tail, tail::tot_pcs), totWgt(tail, tail::tot_wgt),
        autoGen(tail, tail::auto_gen) {}
  TField svcLevel, svcCode, svcDesc, letter, totPcs, totWgt, autoGen;
};

// The expansion of one bid, step by step; Run gives whether the bid was expanded.
class TExpansion {
 public:
  TExpansion(TRaterCore& core, const std::string& bid)
      : core_(core),
        bid_(bid),
        headPath_(BidFile(core.RecvFolder, bid, kHeadDbf)),
        tailPath_(BidFile(core.RecvFolder, bid, kTailDbf)),
        tailStem_(BidFile(core.RecvFolder, bid, kTail)),
        servicesPath_(core.DataFolder + services::kTable) {}

  bool Run();

 private:
  bool RemoveGeneratedRows();
  bool MakePresentServicesIndex();
  void RemovePresentServicesIndex();
  bool ScanServices(Data4 services, Data4 view);
  bool GenerateRows(Data4 tail, std::int32_t received);
  void RemoveCopies(std::int32_t received);
  bool CopyRow(Data4 tail, const std::vector<TTailField>& fields, const TCopyFields& set,
               const std::vector<std::string>& values, const TGeneratedRow& row);
  void LogFailure(const std::string& what, const std::string& path) {
    if (core_.Log) core_.Log->Flush(what + path);
  }

  TRaterCore& core_;
  const std::string& bid_;
  const std::string headPath_;
  const std::string tailPath_;
  const std::string tailStem_;
  const std::string servicesPath_;
  Data4 head_ = 0;
  bool multiOnly_ = false;
  TLevelTables tables_;
};

bool TExpansion::Run() {
  RemoveLeftoverIndexes(core_.RecvFolder, bid_);
  TOpenedTable head(TRaterCore::OpenTable(core_.DbfSession, headPath_, ""));
  if (!head) return false;
  if (!TRaterCore::HasField(head.get(), head::portf_bid) || !tfetch(head.get(), head::portf_bid)) return false;
  head_ = head.get();

  core_.WriteStatus(bid_, kExpanding, false);
  multiOnly_ = tfetch(head_, head::mult_only);

  // Everything the stage needs is checked before a table changes: the reference table, the
  // bid's Tail, and the present-services index on it.
  {
    TOpenedTable services(TRaterCore::OpenTable(core_.DbfSession, servicesPath_, ""));
    if (!services) {
      LogFailure(kOpenError, servicesPath_);
      return false;
    }
    bool hasAutoGen = false;
    {
      TOpenedTable tail(TRaterCore::OpenTable(core_.DbfSession, tailPath_, ""));
      if (!tail) return false;
      hasAutoGen = TRaterCore::HasField(tail.get(), tail::auto_gen);
    }
    if (!MakePresentServicesIndex()) return false;
    if (hasAutoGen && !RemoveGeneratedRows()) {
      RemovePresentServicesIndex();
      return false;
    }
    bool scanned = false;
    {
      TOpenedTable view(TRaterCore::OpenTable(core_.DbfSession, tailPath_, tail::kShipServTag));
      if (view) scanned = ScanServices(services.get(), view.get());
      else LogFailure(kOpenError, tailPath_);
    }
    RemovePresentServicesIndex();
    if (!scanned) return false;
  }
  tables_.FindPackageOnlyMarkets();

  TOpenedTable tail(TRaterCore::OpenTable(core_.DbfSession, tailPath_, ""));
  if (!tail || !TRaterCore::HasField(tail.get(), tail::auto_gen)) return false;
  // Appended rows come last, so the received ones are the first `received`.
  const std::int32_t received = d4recCount(tail.get());
  const bool generated = GenerateRows(tail.get(), received);
  // Copies that did not all reach the disk (a full disk) fail the stage as a damaged row does.
  if (tail.Close() == kDbOk && generated) return true;
  RemoveCopies(received);
  return false;
}

bool TExpansion::MakePresentServicesIndex() {
  const Tag4Info tags[] = {{tail::kShipServTag, tail::kShipServKey, nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  if (CreateIndex(core_.DbfSession, tailStem_, tags) == kDbOk) return true;
  LogFailure(kIndexError, tailPath_);
  RemovePresentServicesIndex();
  return false;
}

// The index lives only for the scan: the table is made to open without it, and it goes.
void TExpansion::RemovePresentServicesIndex() {
  FixCorruptDbf(tailPath_, 0);
  FileSys::DeleteFile(BidFile(core_.RecvFolder, bid_, kTailCdx));
}

bool TExpansion::RemoveGeneratedRows() {
  TOpenedTable tail(TRaterCore::OpenTable(core_.DbfSession, tailPath_, ""));
  if (!tail) return false;
  const Data4 t = tail.get();
  int marked = 0;
  int visited = 0;
  int rc = d4top(t);
  for (; rc == kDbOk; rc = d4skip(t, 1)) {
    if (tfetch(t, tail::auto_gen)) {
      d4delete(t);
      ++marked;
    }
    if (++visited % kRemovalMessageEvery == 0) core_.HandleMessages();
  }
  // A scan that ends in an error is a damaged table: nothing is packed away on its word.
  if (rc != kDbEof) return false;
  if (marked > 0 && d4pack(t) != kDbOk) return false;
  return true;
}

bool TExpansion::ScanServices(Data4 services, Data4 view) {
  int rc = d4top(services);
  for (; rc == kDbOk; rc = d4skip(services, 1)) {
    const std::string f = FieldText(services, services::dbf_field);
    const std::string name = FieldText(services, services::service);
    const std::string lowerName = AsciiLower(name);
    bool excluded = false;
    for (const char* word : kExcludedWords) excluded = excluded || lowerName.find(word) != std::string::npos;
    const bool autoGen = AsciiLower(f) == services::kAutoGenStem;
    const std::string selectedField = head::Selected(f);
    if (!f.empty() && !excluded && (autoGen || TRaterCore::HasField(head_, selectedField))) {
      int m = 0;
      int l = 0;
      const int kind = TRaterCore::GetServiceSlot(services, m, l);
      const int k = TLevelTables::KindIndex(kind);
      bool selected = false;
      if (!autoGen && kind != kSlotNone && tfetch(head_, selectedField.c_str())) {
        tables_.LevelSelection[k][m][l] = 1;
        selected = true;
      }
      if (l >= 0 && l < kSlotLevels) tables_.LevelName[m][l] = TRaterCore::SplitServiceName(name, true);
      if (kind != kSlotNone) {
        tables_.LevelCode[k][m][l] = ifetch(services, services::svc_code);
        if (!selected) {
          const std::string key = Format(tail::kShipServKeyFormat, FieldText(services, services::market),
                                         tfetch(services, services::letter) ? 1 : 0,
                                         static_cast<int>(ifetch(services, services::svc_level)));
          if (seek(view, key) == kDbOk) tables_.LevelSelection[k][m][l] = -1;
        }
      }
    }
    core_.HandleMessages();
  }
  return rc == kDbEof;
}

bool TExpansion::GenerateRows(Data4 tail, std::int32_t received) {
  // The table's fields, named and resolved once; every generated row copies them all.
  std::vector<TTailField> fields;
  {
    std::unique_ptr<Field4Info, void (*)(void*)> info(d4fieldInfo(tail), CodeBaseFree);
    for (Field4Info* f = info.get(); f && f->name; ++f) fields.push_back({d4field(tail, f->name), TField(tail, f->name)});
  }
  const TCopyFields set(tail);
  const TField autoGen(tail, tail::auto_gen), totPcs(tail, tail::tot_pcs), svcCode(tail, tail::svc_code),
      svcDesc(tail, tail::svc_desc);
  std::vector<std::string> values(fields.size());
  std::vector<TGeneratedRow> rows;

  // Appended rows come last and carry auto_gen, so the pass never copies its own rows and
  // can end after the last received one.
  int rc = d4top(tail);
  for (; rc == kDbOk && d4recNo(tail) <= received; rc = d4skip(tail, 1)) {
    int m = 0;
    int l = 0;
    const int kind = tfetch(autoGen) ? kSlotNone : TRaterCore::GetServiceSlot(tail, m, l);
    if (kind != kSlotNone) {
      const TSourceRow source{m,
                              l,
                              kind,
                              multiOnly_,
                              static_cast<int>(ifetch(totPcs)),
                              static_cast<int>(ifetch(svcCode)),
                              FieldText(svcDesc)};
      if (IsExpandedSource(tables_, source)) {
        // The source row's raw values, read once for all its copies. A value that cannot be
        // read (a damaged memo) stops the stage rather than become an empty copy, and the
        // copies made so far go again: the Tail is left as it was received.
        code4errorCode(core_.DbfSession, 0);
        for (std::size_t i = 0; i < fields.size(); ++i) {
          const char* raw = fields[i].field ? f4str(fields[i].field) : nullptr;
          values[i] = raw ? raw : "";
        }
        if (code4errorCode(core_.DbfSession, 0) != 0) return false;
        WalkLevels(tables_, source, rows);
        for (const TGeneratedRow& row : rows)
          if (!CopyRow(tail, fields, set, values, row)) return false;
      }
    }
    core_.HandleMessages();
  }
  return rc == kDbEof || rc == kDbOk;
}

// Takes every row after the first `received` away again, on a handle of its own: the one
// that appended them takes no change after a failed write. Being the last rows, they go by
// cutting the file, which a full disk allows.
void TExpansion::RemoveCopies(std::int32_t received) {
  TOpenedTable tail(TRaterCore::OpenTable(core_.DbfSession, tailPath_, ""));
  bool removed = static_cast<bool>(tail);
  if (tail) {
    const Data4 t = tail.get();
    const std::int32_t rows = d4recCount(t);
    for (std::int32_t r = received + 1; removed && r <= rows; ++r) removed = d4go(t, r) == kDbOk && d4delete(t) == kDbOk;
    if (removed && rows > received) removed = d4pack(t) == kDbOk;
    removed = tail.Close() == kDbOk && removed;
  }
  if (!removed) LogFailure(kRemoveError, tailPath_);
}

// Appends one generated row and goes back to the source row. A copy that cannot be
// appended, like a failed return to the source row, stops the stage: a bid with some of
// its copies is not the bid.
bool TExpansion::CopyRow(Data4 tail, const std::vector<TTailField>& fields, const TCopyFields& set,
                         const std::vector<std::string>& values, const TGeneratedRow& row) {
  const std::int32_t source = d4recNo(tail);
  if (d4appendBlank(tail) != kDbOk) return false;
  for (std::size_t i = 0; i < fields.size(); ++i) replace(fields[i].store, values[i]);
  ireplace(set.svcLevel, row.level);
  ireplace(set.svcCode, row.code);
  replace(set.svcDesc, row.desc);
  treplace(set.letter, row.letter);
  if (row.switched) {
    ireplace(set.totPcs, 1);
    ireplace(set.totWgt, 1);
  }
  treplace(set.autoGen, true);
  return d4go(tail, source) == kDbOk;
}

}  // namespace

void TRaterCore::ExpandShipments(const std::string& bid) {
  // Switched on again as the stage's last action, on every path.
  TFieldNameReportsOff quiet(DbfSession);
  const bool expanded = TExpansion(*this, bid).Run();
  if (expanded) {
    UpdateBidStatus(bid, bidstatus::kExpand, "");
    WriteStatus("", kOk, true);
  } else {
    WriteStatus(bid, kNotExpanded, false);
  }
}

}  // namespace corvanta
