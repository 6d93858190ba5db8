/*
 * Lowers the process's file-size limit and puts it back afterwards.
 */
#include "testsupport/FileSizeLimit.h"

#include <gtest/gtest.h>

namespace corvanta::test {

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &old_), 0);
  rlimit limit = old_;
  // Only the soft limit drops, so the destructor may raise it again.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &old_);
  std::signal(SIGXFSZ, oldHandler_);
}

}  // namespace corvanta::test
