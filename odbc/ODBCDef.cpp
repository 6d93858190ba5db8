#include "odbc/ODBCDef.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace corvanta {

TODBCEntryPoints ODBCEntryPoints;
void* ODBCLibrary = nullptr;

bool LoadODBC(const std::string& library) {
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;

  // Resolve into a copy first: a failed load must not leave the live table pointing into a
  // library that is released again.
  TODBCEntryPoints bound;
  bool complete = true;
#define CORVANTA_BIND(name)                                                              \
  if (complete) {                                                                        \
    void* address = ::dlsym(handle, #name);                                              \
    if (address)                                                                         \
      std::memcpy(&bound.name, &address, sizeof address);                                \
    else                                                                                 \
      complete = false;                                                                  \
  }
  CORVANTA_ODBC_ENTRY_POINTS(CORVANTA_BIND)
#undef CORVANTA_BIND

  if (!complete) {
    ::dlclose(handle);
    ODBCLibrary = nullptr;
    return false;
  }
  // A later load binds the same addresses; writing only on a change keeps the table
  // untouched while another connection's worker thread reads it.
  if (!(bound == ODBCEntryPoints)) ODBCEntryPoints = bound;
  ODBCLibrary = handle;
  return true;
}

void ReleaseODBC(void* handle) {
  if (handle) ::dlclose(handle);
}

namespace {
bool IsControl(unsigned char c) { return c <= 32; }
}  // namespace

std::string TrimControl(const std::string& s) {
  std::size_t begin = 0, end = s.size();
  while (begin < end && IsControl(static_cast<unsigned char>(s[begin]))) ++begin;
  while (end > begin && IsControl(static_cast<unsigned char>(s[end - 1]))) --end;
  return s.substr(begin, end - begin);
}

std::string BufferText(const SQLCHAR* buffer, std::size_t limit) {
  const char* s = reinterpret_cast<const char*>(buffer);
  return std::string(s, ::strnlen(s, limit));
}

std::string BufToStr(const TodBytes& buffer) {
  const auto zero = std::find(buffer.begin(), buffer.end(), std::uint8_t{0});
  return TrimControl(std::string(buffer.begin(), zero));
}

}  // namespace corvanta
