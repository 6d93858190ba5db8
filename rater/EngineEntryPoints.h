#pragma once
#include <cstdint>
#include <string>

namespace corvanta {

// Size of the out buffer of the four place lookups; the caller takes the text up to its first NUL.
inline constexpr int kEngineLookupSize = 256;

// The rating engine's 20 entry points in binding order, as X(name, result, arguments).
// Texts are NUL-terminated single-byte strings, floating values doubles, handles and
// integers 32 bits; a "zero word" is a 32-bit argument always passed as 0.
#define CORVANTA_ENGINE_ENTRY_POINTS(X)                                                                       \
  X(StartZOVRating, std::int32_t, ())                                                                        \
  X(CloseZOVRating, void, (std::int32_t session))                                                            \
  X(NewSource, void, (std::int32_t session, const char* postal))                                             \
  X(SetSingleRateOn, void, (std::int32_t session))                                                           \
  X(NewShipment, void,                                                                                        \
    (std::int32_t session, const char* postal, const char* city, const char* state, const char* countryCode, \
     const char* countryName))                                                                                \
  X(SetShipPkgDetails, void,                                                                                  \
    (std::int32_t session, std::int32_t zero, std::int32_t serviceLevel, const char* billOption,             \
     std::int32_t z1, std::int32_t z2, std::int32_t z3, std::int32_t z4, std::int32_t z5))                   \
  X(SetShipPakDetails, void,                                                                                  \
    (std::int32_t session, std::int32_t zero, std::int32_t serviceLevel, const char* billOption,             \
     std::int32_t z1, std::int32_t z2, std::int32_t z3, std::int32_t z4, std::int32_t z5))                   \
  X(SetShipENVDetails, void,                                                                                  \
    (std::int32_t session, std::int32_t serviceLevel, const char* billOption, std::int32_t z1,               \
     std::int32_t z2, std::int32_t z3, std::int32_t z4, std::int32_t z5, std::int32_t z6, std::int32_t z7))  \
  X(AddPackage, void,                                                                                         \
    (std::int32_t session, std::int32_t z1, std::int32_t z2, std::int32_t z3, std::int32_t z4,               \
     std::int32_t z5, std::int32_t z6, double weight, std::int32_t z7, std::int32_t z8, std::int32_t z9,     \
     std::int32_t z10, std::int32_t z11, std::int32_t z12, std::int32_t z13, std::int32_t z14))              \
  X(ClearPackages, void, (std::int32_t session))                                                             \
  X(Calculate, std::int32_t, (std::int32_t session))                                                         \
  X(GetShipmentCharges, void,                                                                                 \
    (std::int32_t session, double* charge, double* unused1, double* unused2, double* unused3,                \
     double* unused4, double* additionalCharge, std::int32_t* extendedAreaSurcharge))                        \
  X(GetShipmentZone, void, (std::int32_t session, std::int32_t* zone, std::int32_t serviceLevel))            \
  X(GetCdnProv, void, (const char* postal, char* out))                                                       \
  X(GetUSState, void, (const char* postal, char* out))                                                       \
  X(GetCdnCity, void, (const char* postal, char* out))                                                       \
  X(GetUSCity, void, (const char* postal, char* out))                                                        \
  X(SetZOVRateDir, void, (const char* dataFolder))                                                           \
  X(CheckIndexes, void, ())                                                                                  \
  X(EasyZone, std::int32_t, (std::int32_t serviceCode, std::int32_t zone, const char* countryCode))

namespace engine {
#define CORVANTA_ENGINE_FN_TYPE(name, result, args) using name##Fn = result(*) args;
CORVANTA_ENGINE_ENTRY_POINTS(CORVANTA_ENGINE_FN_TYPE)
#undef CORVANTA_ENGINE_FN_TYPE
}  // namespace engine

// The bound entry points of one loaded engine library; all null until bound. Calculate's
// result is a Boolean of which only the low byte counts (see CalculateOk).
struct TEngineEntryPoints {
#define CORVANTA_ENGINE_FIELD(name, result, args) engine::name##Fn name = nullptr;
  CORVANTA_ENGINE_ENTRY_POINTS(CORVANTA_ENGINE_FIELD)
#undef CORVANTA_ENGINE_FIELD

  // True when every entry point is bound.
  bool Complete() const;
};

inline bool CalculateOk(std::int32_t result) { return (result & 0xFF) != 0; }

// Names of the entry points in binding order.
const char* const* EngineEntryPointNames();
inline constexpr int kEngineEntryPointCount = 20;

// An open dlopen handle of an engine library; closes it when it goes.
class EngineModule {
 public:
  EngineModule() = default;
  explicit EngineModule(void* handle) : handle_(handle) {}
  ~EngineModule();
  EngineModule(EngineModule&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  EngineModule& operator=(EngineModule&& other) noexcept;
  EngineModule(const EngineModule&) = delete;
  EngineModule& operator=(const EngineModule&) = delete;

  void* get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void reset();

 private:
  void* handle_ = nullptr;
};

// What loading an engine library gave.
struct EngineLoad {
  enum class Status { Loaded, NotFound, Failed };
  Status status = Status::NotFound;
  EngineModule module;  // open when Loaded
  int error = 0;        // the system's error code when Failed
  std::string detail;   // the loader's own message when Failed
};

// dlopen of the library at path (resolved without regard to case). NotFound when nothing of
// that name exists; Failed with the error code otherwise: the open's own (EACCES, say),
// EISDIR for a folder, ENOEXEC for a file the loader refuses.
EngineLoad OpenEngineLibrary(const std::string& path);

// Binds every entry point by name, in binding order. On success table holds all 20; when
// one is missing, table is left all null and missingName is the first missing name.
bool BindEngineEntryPoints(void* handle, TEngineEntryPoints& table, std::string& missingName);

}  // namespace corvanta
