#pragma once
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/TempDir.h"

namespace corvanta::test {

// What the test SMTP server accepts; it reads this at each new connection.
struct SmtpServerConfig {
  std::map<std::string, std::string> users;                 // login -> password that AUTH accepts
  bool authRequired = false;                                // refuse MAIL before a login
  std::optional<std::vector<std::string>> authMechanisms;   // listed by EHLO; none given = LOGIN PLAIN
  bool refuseEhlo = false;                                  // 502 to EHLO, so the client uses HELO
  std::vector<std::string> refusedRecipients;               // RCPT answers 550 for these
  bool closeOnAuth = false;                                 // hang up at AUTH

  SmtpServerConfig& User(const std::string& login, const std::string& password) {
    users[login] = password;
    return *this;
  }
  SmtpServerConfig& RequireAuth() {
    authRequired = true;
    return *this;
  }
  SmtpServerConfig& Offer(std::vector<std::string> mechanisms) {
    authMechanisms = std::move(mechanisms);
    return *this;
  }
  SmtpServerConfig& RefuseEhlo() {
    refuseEhlo = true;
    return *this;
  }
  SmtpServerConfig& CloseOnAuth() {
    closeOnAuth = true;
    return *this;
  }
  SmtpServerConfig& RefuseRecipient(const std::string& address) {
    refusedRecipients.push_back(address);
    return *this;
  }
};

// One thing that happened in a session, as the server logged it before replying.
struct SmtpEvent {
  std::string name;   // "connect", "EHLO", "HELO", "AUTH", "NOOP", "MAIL", "RCPT", "DATA", "QUIT", "closed"
  std::string arg;    // the host name of EHLO/HELO, the address of MAIL/RCPT
  std::string mechanism, login, password;   // of AUTH
  bool accepted = true;                     // of AUTH and RCPT
};

// The events of one connection, in order.
struct SmtpSession {
  std::vector<SmtpEvent> events;
  // The names of the events up to "QUIT", without "connect" and "closed".
  std::vector<std::string> Commands() const;
  // The first event of that name, or null.
  const SmtpEvent* Find(const std::string& name) const;
};

// A message the server accepted: its envelope and its data as received (dot-stuffing undone).
struct SmtpMessage {
  std::string mailFrom;
  std::vector<std::string> rcptTos;
  std::string data;
};

// Debian's aiosmtpd on 127.0.0.1 and a free port, in a process of its own that lives as long
// as this object; it stores every session and message in a temporary folder.
class SmtpServer {
 public:
  // Starts the server and waits until it listens; throws when it does not come up.
  explicit SmtpServer(const SmtpServerConfig& config = {});
  ~SmtpServer();
  SmtpServer(const SmtpServer&) = delete;
  SmtpServer& operator=(const SmtpServer&) = delete;

  int port() const { return port_; }
  // Takes effect at the next connection.
  void Configure(const SmtpServerConfig& config);
  std::vector<SmtpSession> Sessions() const;
  std::vector<SmtpMessage> Messages() const;

 private:
  void Stop();

  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens.
int UnusedPort();

}  // namespace corvanta::test
