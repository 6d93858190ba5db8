/*
 * Carries out the AUTH LOGIN dialogue with poll, send and recv, reading one complete reply after
 * each line sent. Reply codes steer it: 334 asks for the next answer, 235 ends in success, and
 * another code ends it with the reply as status text. Failures of the link are thrown as LinkError
 * from the helpers and caught once in SmtpAuthLogin, which shuts the socket down and returns the
 * message. One SmtpReplyReader serves the whole dialogue, so bytes received early are kept for the
 * next read.
 */
#include "support/SmtpAuthLogin.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "support/MimeEncode.h"
#include "support/SmtpReply.h"

namespace corvanta {
namespace {

// A failure of the connection, not a reply of the server.
struct LinkError {
  std::string text;
};

// False means the time ran out. Error events such as POLLHUP also count as ready, so the send or
// recv that follows finds the failure and reports it.
bool WaitFor(int socket, short events, int timeoutMs) {
  pollfd p{socket, events, 0};
  int n;
  do n = poll(&p, 1, timeoutMs);
  while (n < 0 && errno == EINTR);
  if (n < 0) throw LinkError{std::string("Socket error during login: ") + std::strerror(errno)};
  return n > 0;
}

void SendLine(int socket, const std::string& text, int timeoutMs) {
  std::string line = text + "\r\n";
  std::size_t sent = 0;
  // send may take only part of the line, so sent marks where the next round goes on. The timeout
  // applies to each wait, not to the whole line.
  while (sent < line.size()) {
    if (!WaitFor(socket, POLLOUT, timeoutMs)) throw LinkError{"Timed out sending the login to the server"};
    // With MSG_NOSIGNAL a connection closed by the peer gives an error here; without it SIGPIPE
    // could end the process.
    ssize_t n = send(socket, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      throw LinkError{std::string("Send failure during login: ") + std::strerror(errno)};
    }
    sent += static_cast<std::size_t>(n);
  }
}

SmtpReply ReadReply(int socket, SmtpReplyReader& reader, int timeoutMs) {
  // The wait is for the whole reply: a server that trickles lines without ending it gets no more.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Asked before waiting: the reply may already be complete from earlier bytes, and then the
    // socket might stay silent.
    if (std::optional<SmtpReply> reply = reader.Take()) return *reply;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !WaitFor(socket, POLLIN, static_cast<int>(left)))
      throw LinkError{"Timed out waiting for the server's reply to the login"};
    char buffer[1024];
    ssize_t n = recv(socket, buffer, sizeof buffer, 0);
    if (n == 0) throw LinkError{"Connection closed by the server during login"};
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      throw LinkError{std::string("Receive failure during login: ") + std::strerror(errno)};
    }
    reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  // An empty search text matches at every position, so the loop would never end. An empty password
  // leads here.
  if (what.empty()) return;
  // The search goes on behind the inserted text. With the password "*" it would otherwise find its
  // own "****" again and again.
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
    text.replace(at, what.size(), with);
}

// A server may echo what it got; the status text must not carry the password on.
std::string WithoutSecret(std::string text, const std::string& password) {
  ReplaceAll(text, password, "****");
  ReplaceAll(text, mime::Base64(password), "****");
  return text;
}

}  // namespace

std::optional<std::string> SmtpAuthLogin(int socket, const std::string& user, const std::string& password,
                                         int timeoutMs) {
  SmtpReplyReader reader;
  try {
    SendLine(socket, "AUTH LOGIN", timeoutMs);
    SmtpReply reply = ReadReply(socket, reader, timeoutMs);
    if (reply.code == 334) {
      SendLine(socket, mime::Base64(user), timeoutMs);
      reply = ReadReply(socket, reader, timeoutMs);
    }
    // Tests the newest reply: a refusal of AUTH or of the user name skips this step, and the
    // password is not sent.
    if (reply.code == 334) {
      SendLine(socket, mime::Base64(password), timeoutMs);
      reply = ReadReply(socket, reader, timeoutMs);
    }
    if (reply.code == 235) return std::nullopt;
    if (reply.code == 334) {
      // The server asks for more than LOGIN gives: cancel the exchange (RFC 4954).
      SmtpReply asked = reply;
      SendLine(socket, "*", timeoutMs);
      // The answer to the cancel is read but dropped; the caller gets the server's last request as
      // the status text.
      ReadReply(socket, reader, timeoutMs);
      return WithoutSecret(asked.Text(), password);
    }
    return WithoutSecret(reply.Text(), password);
  } catch (const LinkError& e) {
    shutdown(socket, SHUT_RDWR);
    return e.text;
  }
}

}  // namespace corvanta
