#include "support/SmtpAuthLogin.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace corvanta {
namespace {

// A server that keeps continuing its reply ("250-...") and never ends it must not hold the
// login past its wait: the wait is for the whole reply, not for each piece of it.
TEST(SmtpAuthLoginTest, EndlessReplyTimesOutWhileTheServerStillTalks) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  constexpr int kLines = 200;  // 20 ms apart: four seconds of talk
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  std::thread server([&] {
    const std::string line = "250-still going\r\n";
    for (int i = 0; i < kLines && !stop; ++i) {
      if (send(fds[1], line.data(), line.size(), MSG_NOSIGNAL) < 0) break;
      ++written;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  std::optional<std::string> status = SmtpAuthLogin(fds[0], "user", "secret", 300);
  const int writtenWhenDone = written;
  stop = true;
  server.join();
  close(fds[0]);
  close(fds[1]);
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(status->find("Timed out"), std::string::npos) << *status;
  EXPECT_LT(writtenWhenDone, kLines) << "the login waited for the server to fall silent";
}

}  // namespace
}  // namespace corvanta
