#pragma once
#include <optional>
#include <string>

namespace corvanta {

// Runs AUTH LOGIN on the open socket of an SMTP connection whose EHLO is done: the user name,
// then the password, each Base64-encoded; an empty password goes as an empty line (RFC 4954).
// Each reply is awaited at most timeoutMs. Empty when the server accepted the login; otherwise
// the status text (the server's reply or what went wrong), which never holds the password.
// When the connection itself failed, the socket is shut down so nothing waits on it any more.
std::optional<std::string> SmtpAuthLogin(int socket, const std::string& user, const std::string& password,
                                         int timeoutMs);

}  // namespace corvanta
