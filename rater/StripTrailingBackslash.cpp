#include "rater/RaterCore.h"

namespace corvanta {

// Folder fields end with '/' here, so that is the separator stripped.
std::string TRaterCore::StripTrailingBackslash(const std::string& path) {
  return !path.empty() && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
}

}  // namespace corvanta
