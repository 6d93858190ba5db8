// The stand-in rating engine: the 20 entry points of ZOVRator.so over the small tables of
// its data folder. Rules: README.md beside this file.
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "ZOVPlaces.h"
#include "ZOVTables.h"
#include "rater/EngineEntryPoints.h"

#define ZOV_EXPORT extern "C" __attribute__((visibility("default")))

namespace corvanta::zov {
namespace {

// One shipment being described, and what Calculate made of it.
struct Session {
  // Set by NewSource and kept by NewShipment, so one origin serves several shipments.
  std::string originRegion;  // province, "US", or "" when unknown
  // When true, the base rate is charged once per package; when false, once for the whole shipment.
  bool singleRate = false;
  // Set by NewShipment. Until then, details and packages are ignored and Price refuses.
  bool haveShipment = false;
  std::string postal, state, country;
  enum class Kind { None, Envelope, Package } kind = Kind::None;
  int level = 0;
  std::string billOption;
  // Weights only, one entry per package; the count also matters when singleRate is on.
  std::vector<double> packages;
  // True only after a successful Price. Changing the details or packages clears it, and
  // GetShipmentCharges then reports zeros.
  bool calculated = false;
  // charge is basePart plus weightPart, rounded; additional is the fuel amount and is not included
  // in charge.
  double charge = 0, basePart = 0, weightPart = 0, totalWeight = 0, additional = 0;
  int surcharge = 0;
};

// Engine-wide state: the tables of the data folder and the open sessions.
struct Engine {
  Tables tables;
  std::string dataFolder;
  std::map<std::int32_t, Session> sessions;
  // Counts up and is not wound back on close, so a closed handle does not come to mean a newer
  // session.
  std::int32_t nextSession = 1;
};

// The engine is built on the first call and shared by all sessions, so it does not depend on the
// order in which globals are initialised.
Engine& State() {
  static Engine engine;
  return engine;
}

// Null for an unknown or closed handle, which the entry points treat as nothing to do. The pointer
// stays valid while other sessions come and go, because map nodes do not move.
Session* Find(std::int32_t s) {
  auto& sessions = State().sessions;
  const auto it = sessions.find(s);
  return it == sessions.end() ? nullptr : &it->second;
}

// Turns a null argument into an empty string, since building a std::string from null is undefined.
std::string Text(const char* s) { return s ? s : ""; }

std::string Upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Writes at most kEngineLookupSize bytes including the terminator, cutting longer text, so the
// caller's buffer needs that much room.
void Out(char* out, const std::string& text) {
  if (!out) return;
  const std::size_t n = std::min<std::size_t>(text.size(), kEngineLookupSize - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Halves round away from zero; 5.0625 becomes 5.06.
double Cents(double v) { return std::round(v * 100.0) / 100.0; }

// The comparison is exact; SetDetails upper-cases the option beforehand.
bool KnownBillOption(const std::string& b) {
  return b == "P/P" || b == "F/C" || b == "TPB" || b == "F/D" || b == "SDV";
}

// Destination region of the shipment: a province, "US", "INTL", or "" when it cannot be rated.
std::string DestinationRegion(const Session& s) {
  if (s.country.empty()) return "";
  // A given state wins over the postal code and is not checked here; an unknown one simply finds
  // no zone line unless a wildcard or the country matches.
  if (s.country == "CA") return s.state.empty() ? CanadianProvince(s.postal) : Upper(s.state);
  // Either a recognised ZIP or any state text is enough, since all US destinations share one
  // region.
  if (s.country == "US") return UsState(s.postal).empty() && s.state.empty() ? "" : "US";
  return "INTL";
}

int ZoneOf(const Session& s) {
  const std::string to = DestinationRegion(s);
  if (to.empty()) return -1;
  // An unknown origin is passed as "?", so that lines with the origin "*" can still match it.
  return State().tables.Zone(s.originRegion.empty() ? "?" : s.originRegion, to, s.country);
}

// Clears only the results; the shipment, its details and its packages stay, ready for another
// Calculate.
void ResetResult(Session& s) {
  s.calculated = false;
  s.charge = s.basePart = s.weightPart = s.totalWeight = s.additional = 0;
  s.surcharge = 0;
}

// Prices the session from the current tables. The old result is cleared first and calculated is
// set last, so each early return leaves the session without a valid price.
bool Price(Session& s) {
  ResetResult(s);
  if (!s.haveShipment || s.kind == Session::Kind::None || !KnownBillOption(s.billOption)) return false;
  const int zone = ZoneOf(s);
  if (zone < 0) return false;
  const auto& tables = State().tables;
  // The zone and service level must match a rate line exactly; there is no fallback to a nearby
  // level.
  const auto rate = tables.rates.find({zone, s.level});
  if (rate == tables.rates.end()) return false;
  // Envelopes have a flat price: packages are not needed, and total weight and weight part stay 0.
  if (s.kind == Session::Kind::Envelope) {
    s.basePart = rate->second.envelope;
  } else {
    if (s.packages.empty()) return false;
    for (double w : s.packages) s.totalWeight += w;
    // With a base of 10.00 and three packages, this gives 30.00 when singleRate is on and 10.00
    // when it is off.
    s.basePart = rate->second.base * (s.singleRate ? static_cast<double>(s.packages.size()) : 1.0);
    s.weightPart = rate->second.perWeight * s.totalWeight;
  }
  s.charge = Cents(s.basePart + s.weightPart);
  // Only the sum is rounded; the two parts keep their full precision. A base of 25.50 and 10
  // weight units at 1.50 give 40.50.
  s.additional = Cents(s.charge * tables.fuelPercent / 100.0);
  // The fuel amount is taken from the rounded charge: 12.5 percent of 40.50 is 5.0625, stored as
  // 5.06.
  s.surcharge = s.country == "CA" && IsCanadianRural(s.postal) ? tables.extendedArea : 0;
  s.calculated = true;
  return true;
}

}  // namespace
}  // namespace corvanta::zov

using namespace corvanta::zov;

// The usual order from here is NewSource, NewShipment, one of the SetShip details calls,
// AddPackage as needed, Calculate, then GetShipmentCharges. The caller ends with CloseZOVRating,
// which frees the session.
ZOV_EXPORT std::int32_t StartZOVRating() {
  auto& e = State();
  const std::int32_t handle = e.nextSession++;
  e.sessions[handle] = Session{};
  return handle;
}

ZOV_EXPORT void CloseZOVRating(std::int32_t session) { State().sessions.erase(session); }

ZOV_EXPORT void NewSource(std::int32_t session, const char* postal) {
  if (auto* s = Find(session)) {
    const std::string p = Text(postal);
    // Canadian codes start with a letter and ZIP codes with a digit, so at most one test can
    // succeed. An unrecognised code clears the earlier origin.
    s->originRegion = !CanadianProvince(p).empty() ? CanadianProvince(p) : !UsState(p).empty() ? "US" : "";
  }
}

// Stays on for the rest of the session; no entry point turns it off.
ZOV_EXPORT void SetSingleRateOn(std::int32_t session) {
  if (auto* s = Find(session)) s->singleRate = true;
}

ZOV_EXPORT void NewShipment(std::int32_t session, const char* postal, const char* /*city*/, const char* state,
                            const char* countryCode, const char* /*countryName*/) {
  auto* s = Find(session);
  if (!s) return;
  // The origin and rate mode belong to the session, so they are saved across the reset that drops
  // the previous shipment's packages, details and result.
  const bool single = s->singleRate;
  const std::string origin = s->originRegion;
  *s = Session{};
  s->singleRate = single;
  s->originRegion = origin;
  s->haveShipment = true;
  s->postal = NormalisePostal(Text(postal));
  s->state = Text(state);
  s->country = Upper(Text(countryCode));
}

// Shared by the package, pak and envelope calls. The last call wins, and packages already added
// are kept.
static void SetDetails(std::int32_t session, Session::Kind kind, std::int32_t level, const char* billOption) {
  if (auto* s = Find(session); s && s->haveShipment) {
    s->kind = kind;
    s->level = level;
    s->billOption = Upper(Text(billOption));
    ResetResult(*s);
  }
}

ZOV_EXPORT void SetShipPkgDetails(std::int32_t session, std::int32_t, std::int32_t serviceLevel,
                                  const char* billOption, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                  std::int32_t) {
  SetDetails(session, Session::Kind::Package, serviceLevel, billOption);
}

// Paks are priced as packages.
ZOV_EXPORT void SetShipPakDetails(std::int32_t session, std::int32_t, std::int32_t serviceLevel,
                                  const char* billOption, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                  std::int32_t) {
  SetDetails(session, Session::Kind::Package, serviceLevel, billOption);
}

ZOV_EXPORT void SetShipENVDetails(std::int32_t session, std::int32_t serviceLevel, const char* billOption,
                                  std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                  std::int32_t) {
  SetDetails(session, Session::Kind::Envelope, serviceLevel, billOption);
}

ZOV_EXPORT void AddPackage(std::int32_t session, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t, std::int32_t, double weight, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  if (auto* s = Find(session); s && s->haveShipment) {
    // A negative or NaN weight is stored as 0, so the package still counts towards a base charged
    // per package.
    s->packages.push_back(weight > 0 ? weight : 0);
    ResetResult(*s);
  }
}

ZOV_EXPORT void ClearPackages(std::int32_t session) {
  if (auto* s = Find(session)) {
    s->packages.clear();
    ResetResult(*s);
  }
}

// Returns 1 when a price was found, else 0 for an unknown handle, missing details or no matching
// rate.
ZOV_EXPORT std::int32_t Calculate(std::int32_t session) {
  auto* s = Find(session);
  return s && Price(*s) ? 1 : 0;
}

ZOV_EXPORT void GetShipmentCharges(std::int32_t session, double* charge, double* basePart, double* weightPart,
                                   double* totalWeight, double* packages, double* additionalCharge,
                                   std::int32_t* extendedAreaSurcharge) {
  const Session empty;
  const Session* s = Find(session);
  // An uncalculated or unknown session is read as a blank one, so every output, including the
  // package count, becomes 0 instead of keeping the caller's old value.
  if (!s || !s->calculated) s = &empty;
  if (charge) *charge = s->charge;
  if (basePart) *basePart = s->basePart;
  if (weightPart) *weightPart = s->weightPart;
  if (totalWeight) *totalWeight = s->totalWeight;
  if (packages) *packages = static_cast<double>(s->packages.size());
  if (additionalCharge) *additionalCharge = s->additional;
  if (extendedAreaSurcharge) *extendedAreaSurcharge = s->surcharge;
}

ZOV_EXPORT void GetShipmentZone(std::int32_t session, std::int32_t* zone, std::int32_t /*serviceLevel*/) {
  const Session* s = Find(session);
  // Needs only NewShipment, not Calculate, and gives -1 when no zone can be found.
  if (zone) *zone = s && s->haveShipment ? ZoneOf(*s) : -1;
}

ZOV_EXPORT void GetCdnProv(const char* postal, char* out) { Out(out, CanadianProvince(Text(postal))); }
ZOV_EXPORT void GetUSState(const char* postal, char* out) { Out(out, UsState(Text(postal))); }
ZOV_EXPORT void GetCdnCity(const char* postal, char* out) { Out(out, State().tables.CanadianCity(Text(postal))); }
ZOV_EXPORT void GetUSCity(const char* postal, char* out) { Out(out, State().tables.UsCity(Text(postal))); }

// Replaces the tables for all open sessions. Prices already calculated stay until Calculate runs
// again.
ZOV_EXPORT void SetZOVRateDir(const char* dataFolder) {
  auto& e = State();
  e.dataFolder = Text(dataFolder);
  e.tables = Tables::Load(e.dataFolder);
}

// Reads the tables again, so edits of the data files take effect.
ZOV_EXPORT void CheckIndexes() {
  auto& e = State();
  // Without this guard, an empty folder name would make Load look for the files in the current
  // directory.
  if (!e.dataFolder.empty()) e.tables = Tables::Load(e.dataFolder);
}

#ifndef ZOV_WITHOUT_EASYZONE
// Needs no session; it works from the loaded tables alone.
ZOV_EXPORT std::int32_t EasyZone(std::int32_t serviceCode, std::int32_t zone, const char* countryCode) {
  return State().tables.EasyZone(serviceCode, zone, Text(countryCode));
}
#endif

// The entry points keep exactly the argument lists the program binds.
#ifndef ZOV_WITHOUT_EASYZONE
#define ZOV_SAME_TYPE(name, result, args) \
  static_assert(std::is_same_v<decltype(&name), corvanta::engine::name##Fn>, #name);
// Compares each listed function's type with its Fn type, so a changed parameter list stops the
// build.
CORVANTA_ENGINE_ENTRY_POINTS(ZOV_SAME_TYPE)
#endif
