#include "rater/EngineEntryPoints.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/FileSys.h"

namespace corvanta {

const char* const* EngineEntryPointNames() {
#define CORVANTA_ENGINE_NAME(name, result, args) #name,
  static const char* const names[] = {CORVANTA_ENGINE_ENTRY_POINTS(CORVANTA_ENGINE_NAME)};
#undef CORVANTA_ENGINE_NAME
  static_assert(sizeof(names) / sizeof(names[0]) == kEngineEntryPointCount);
  return names;
}

bool TEngineEntryPoints::Complete() const {
#define CORVANTA_ENGINE_BOUND(name, result, args) &&name != nullptr
  return true CORVANTA_ENGINE_ENTRY_POINTS(CORVANTA_ENGINE_BOUND);
#undef CORVANTA_ENGINE_BOUND
}

EngineModule::~EngineModule() { reset(); }

EngineModule& EngineModule::operator=(EngineModule&& other) noexcept {
  if (this != &other) {
    reset();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

void EngineModule::reset() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

EngineLoad OpenEngineLibrary(const std::string& path) {
  EngineLoad result;
  // Anything of that name (a folder, say) counts as there, and the loader says why it fails.
  if (!FileSys::Exists(path)) return result;
  const std::string file = FileSys::Resolve(path);
  result.status = EngineLoad::Status::Failed;
  // The loader does not say reliably why it failed: a file that cannot be read, or a folder,
  // is told apart first; anything else that is no library of this system is ENOEXEC.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  struct stat st = {};
  const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  ::close(fd);
  if (folder) {
    result.error = EISDIR;
    return result;
  }
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    result.error = ENOEXEC;
    if (const char* text = dlerror()) result.detail = text;
    return result;
  }
  result.status = EngineLoad::Status::Loaded;
  result.module = EngineModule(handle);
  return result;
}

bool BindEngineEntryPoints(void* handle, TEngineEntryPoints& table, std::string& missingName) {
  TEngineEntryPoints bound;
  missingName.clear();
#define CORVANTA_ENGINE_BIND(name, result, args)                                      \
  if (missingName.empty()) {                                                          \
    bound.name = reinterpret_cast<engine::name##Fn>(dlsym(handle, #name));            \
    if (!bound.name) missingName = #name;                                             \
  }
  CORVANTA_ENGINE_ENTRY_POINTS(CORVANTA_ENGINE_BIND)
#undef CORVANTA_ENGINE_BIND
  if (!missingName.empty()) {
    table = TEngineEntryPoints{};
    return false;
  }
  table = bound;
  return true;
}

}  // namespace corvanta
