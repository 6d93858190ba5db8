#include "CostTables.h"

#include <unistd.h>

#include "Costs.h"
#include "ExactFiles.h"
#include "support/CodeBase.h"
#include "support/FileSys.h"
#include "support/Format.h"
#include "support/dbase/Io.h"
#include "support/Util.h"

namespace corvanta::ot {
namespace {

// A table being written under a temporary name; removed unless it was completed.
class PendingTable {
 public:
  PendingTable(Code4 session, const std::string& folder, const std::string& name,
               const std::vector<Field4Info>& fields)
      : temp_(FileSys::Join(folder, Format(".ot2tulix-%d-%s.dbf", static_cast<int>(getpid()), name))),
        final_(FileSys::Join(folder, name + ".dbf")),
        table_(d4create(session, temp_.c_str(), fields.data(), nullptr)) {}
  ~PendingTable() {
    if (table_) d4close(table_);
    if (!done_) dbase::Env::Exact().Remove(temp_);
  }
  PendingTable(const PendingTable&) = delete;
  PendingTable& operator=(const PendingTable&) = delete;

  Data4 get() const { return table_; }
  const std::string& FinalPath() const { return final_; }

  // Closes the table and gives it its final name; "" or the reason.
  std::string Complete() {
    const int rc = d4close(table_);
    table_ = 0;
    if (rc != kDbOk) return "cannot write " + final_;
    if (!dbase::Env::Exact().Rename(temp_, final_)) return "cannot rename the new table to " + final_;
    done_ = true;
    return "";
  }

 private:
  std::string temp_, final_;
  Data4 table_;
  bool done_ = false;
};

std::vector<Field4Info> CostFields(bool imp) {
  std::vector<Field4Info> fields = {{"model_id", 'N', 10, 0, 0}, {"misc1", 'N', 10, 0, 0}};
  if (imp) {
    fields.push_back({"total", 'N', 18, 5, 0});
  } else {
    for (const char* name : kCostFields) fields.push_back({name, 'N', 16, 5, 0});
  }
  fields.push_back({nullptr, 0, 0, 0, 0});
  return fields;
}

// The model ids once each, with the position of their first mention.
std::vector<std::pair<std::int32_t, int>> DistinctModels(const std::vector<std::int32_t>& ids) {
  std::vector<std::pair<std::int32_t, int>> models;
  for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
    bool seen = false;
    for (const auto& m : models) seen = seen || m.first == ids[i];
    if (!seen) models.emplace_back(ids[i], i);
  }
  return models;
}

// A table's fields, looked up once: the model and record number, then its values.
struct TableFields {
  TableFields(Data4 table, const std::vector<const char*>& values) : model(table, "model_id"), misc1(table, "misc1") {
    for (const char* name : values) this->values.emplace_back(table, name);
  }
  TField model, misc1;
  std::vector<TField> values;
};

// Appends one row with the model and record number; false when the append failed.
bool AppendRow(Data4 table, const TableFields& f, std::int32_t model, std::int32_t misc1) {
  if (d4appendBlank(table) != kDbOk) return false;
  ireplace(f.model, model);
  ireplace(f.misc1, misc1);
  return true;
}

// Closes the session and every table still open in it. Its tables go exactly where they
// are named.
class SessionOwner {
 public:
  SessionOwner() : session_(OpenData()) { code4setEnv(session_, &dbase::Env::Exact()); }
  ~SessionOwner() { CloseData(session_); }
  SessionOwner(const SessionOwner&) = delete;
  SessionOwner& operator=(const SessionOwner&) = delete;
  Code4 get() const { return session_; }

 private:
  Code4 session_;
};

}  // namespace

std::string WriteCostTables(const CostRun& run, const std::vector<Shipment>& shipments) {
  if (!FolderExactly(run.outputFolder)) return "the output folder " + run.outputFolder + " does not exist";
  const std::string& folder = run.outputFolder;
  SessionOwner session;
  PendingTable cost(session.get(), folder, run.costTable, CostFields(false));
  PendingTable imp(session.get(), folder, run.impTable, CostFields(true));
  if (!cost.get() || !imp.get()) return "cannot create a table in the output folder " + folder;

  const auto models = DistinctModels(run.models);
  const TableFields costFields(cost.get(), std::vector<const char*>(kCostFields.begin(), kCostFields.end()));
  const TableFields impFields(imp.get(), {"total"});
  for (const Shipment& s : shipments) {
    for (const auto& [id, position] : models) {
      const CostRow costs = Costs(s, position);
      if (!AppendRow(cost.get(), costFields, id, s.misc1) || !AppendRow(imp.get(), impFields, id, s.misc1))
        return "cannot append to a table in the output folder " + folder;
      double total = 0;
      for (std::size_t i = 0; i < costs.size(); ++i) {
        dreplace(costFields.values[i], costs[i]);
        total += costs[i];
      }
      dreplace(impFields.values[0], total);
    }
  }
  // The cost table is what the program waits for: it gets its name last.
  std::string why = imp.Complete();
  if (why.empty()) why = cost.Complete();
  return why;
}

}  // namespace corvanta::ot
