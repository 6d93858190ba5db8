// The recording rating engine: every call becomes a line of the record, and the answers come
// from a small script that the test sets through the three extra entry points at the end.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <type_traits>

#include "rater/EngineEntryPoints.h"

#define RECORDING_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// What the engine was told, and the script of its answers.
struct Recorder {
  std::string calls;                     // one line per call
  std::map<std::string, int> zones;      // destination postal code -> zone (default kZone)
  std::set<std::string> refused;         // destination postal codes Calculate refuses
  std::string postal;                    // destination of the current shipment
  bool envelope = false;
  double weight = 0;                     // total weight of the current packages
  int packages = 0;
};

constexpr int kZone = 4;
constexpr double kEnvelopeCharge = 7.5;
constexpr double kPackageBase = 10.0;
constexpr double kPerWeight = 2.0;
constexpr double kAdditional = 1.25;
constexpr std::int32_t kSurcharge = 3;

Recorder& R() {
  static Recorder r;
  return r;
}

std::string Text(const char* s) { return s ? s : ""; }

void Record(const std::string& line) { R().calls += line + "\n"; }

std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

int ZoneOf(const std::string& postal) {
  const auto it = R().zones.find(postal);
  return it == R().zones.end() ? kZone : it->second;
}

void Out(char* out, const std::string& text) {
  std::snprintf(out, corvanta::kEngineLookupSize, "%s", text.c_str());
}

}  // namespace

RECORDING_EXPORT std::int32_t StartZOVRating() {
  Record("StartZOVRating");
  return 7;
}
RECORDING_EXPORT void CloseZOVRating(std::int32_t s) { Record("CloseZOVRating " + std::to_string(s)); }
RECORDING_EXPORT void NewSource(std::int32_t, const char* postal) { Record("NewSource " + Text(postal)); }
RECORDING_EXPORT void SetSingleRateOn(std::int32_t) { Record("SetSingleRateOn"); }

RECORDING_EXPORT void NewShipment(std::int32_t, const char* postal, const char* city, const char* state,
                                  const char* code, const char* name) {
  Record("NewShipment " + Text(postal) + "|" + Text(city) + "|" + Text(state) + "|" + Text(code) + "|" + Text(name));
  R().postal = Text(postal);
  R().envelope = false;
  R().weight = 0;
  R().packages = 0;
}

RECORDING_EXPORT void SetShipPkgDetails(std::int32_t, std::int32_t zero, std::int32_t level, const char* bill,
                                        std::int32_t z1, std::int32_t z2, std::int32_t z3, std::int32_t z4,
                                        std::int32_t z5) {
  const bool zeros = zero == 0 && z1 == 0 && z2 == 0 && z3 == 0 && z4 == 0 && z5 == 0;
  Record("SetShipPkgDetails " + std::to_string(level) + " " + Text(bill) + (zeros ? "" : " NONZERO"));
  R().envelope = false;
}

RECORDING_EXPORT void SetShipPakDetails(std::int32_t, std::int32_t, std::int32_t level, const char* bill,
                                        std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  Record("SetShipPakDetails " + std::to_string(level) + " " + Text(bill));
}

RECORDING_EXPORT void SetShipENVDetails(std::int32_t, std::int32_t level, const char* bill, std::int32_t z1,
                                        std::int32_t z2, std::int32_t z3, std::int32_t z4, std::int32_t z5,
                                        std::int32_t z6, std::int32_t z7) {
  const bool zeros = z1 == 0 && z2 == 0 && z3 == 0 && z4 == 0 && z5 == 0 && z6 == 0 && z7 == 0;
  Record("SetShipENVDetails " + std::to_string(level) + " " + Text(bill) + (zeros ? "" : " NONZERO"));
  R().envelope = true;
}

RECORDING_EXPORT void AddPackage(std::int32_t, std::int32_t z1, std::int32_t z2, std::int32_t z3, std::int32_t z4,
                                 std::int32_t z5, std::int32_t z6, double weight, std::int32_t z7, std::int32_t z8,
                                 std::int32_t z9, std::int32_t z10, std::int32_t z11, std::int32_t z12,
                                 std::int32_t z13, std::int32_t z14) {
  const bool zeros = (z1 | z2 | z3 | z4 | z5 | z6 | z7 | z8 | z9 | z10 | z11 | z12 | z13 | z14) == 0;
  Record("AddPackage " + Number(weight) + (zeros ? "" : " NONZERO"));
  R().weight += weight;
  ++R().packages;
}

RECORDING_EXPORT void ClearPackages(std::int32_t) {
  Record("ClearPackages");
  R().weight = 0;
  R().packages = 0;
}

RECORDING_EXPORT std::int32_t Calculate(std::int32_t) {
  Record("Calculate");
  return R().refused.count(R().postal) ? 0 : 1;
}

// Charge: kEnvelopeCharge for an envelope, else kPackageBase + kPerWeight x total weight.
RECORDING_EXPORT void GetShipmentCharges(std::int32_t, double* charge, double* u1, double* u2, double* u3,
                                         double* u4, double* additional, std::int32_t* surcharge) {
  Record("GetShipmentCharges");
  *charge = R().envelope ? kEnvelopeCharge : kPackageBase + kPerWeight * R().weight;
  *u1 = *u2 = *u3 = *u4 = 0;
  *additional = kAdditional;
  *surcharge = kSurcharge;
}

RECORDING_EXPORT void GetShipmentZone(std::int32_t, std::int32_t* zone, std::int32_t level) {
  Record("GetShipmentZone " + std::to_string(level));
  *zone = ZoneOf(R().postal);
}

RECORDING_EXPORT void GetCdnProv(const char* postal, char* out) {
  Record("GetCdnProv " + Text(postal));
  Out(out, "PV");
}
RECORDING_EXPORT void GetUSState(const char* postal, char* out) {
  Record("GetUSState " + Text(postal));
  Out(out, "ST");
}
RECORDING_EXPORT void GetCdnCity(const char* postal, char* out) {
  Record("GetCdnCity " + Text(postal));
  Out(out, "CdnCity");
}
RECORDING_EXPORT void GetUSCity(const char* postal, char* out) {
  Record("GetUSCity " + Text(postal));
  Out(out, "USCity");
}
RECORDING_EXPORT void SetZOVRateDir(const char* folder) { Record("SetZOVRateDir " + Text(folder)); }
RECORDING_EXPORT void CheckIndexes() { Record("CheckIndexes"); }

// EasyZone adds 100 to the zone, so a test sees that the stored zone went through it.
RECORDING_EXPORT std::int32_t EasyZone(std::int32_t code, std::int32_t zone, const char* country) {
  Record("EasyZone " + std::to_string(code) + " " + std::to_string(zone) + " " + Text(country));
  return zone + 100;
}

// --- The script and the record (not engine entry points).

// Every call since the last reset, a line each.
RECORDING_EXPORT const char* RecordingCalls() { return R().calls.c_str(); }
// Forgets the record and the script.
RECORDING_EXPORT void RecordingReset() { R() = Recorder{}; }
// The zone GetShipmentZone gives for a destination; refuse makes Calculate false there.
RECORDING_EXPORT void RecordingScript(const char* postal, std::int32_t zone, std::int32_t refuse) {
  R().zones[Text(postal)] = zone;
  if (refuse) R().refused.insert(Text(postal));
}

#define RECORDING_SAME_TYPE(name, result, args) \
  static_assert(std::is_same_v<decltype(&name), corvanta::engine::name##Fn>, #name);
CORVANTA_ENGINE_ENTRY_POINTS(RECORDING_SAME_TYPE)
