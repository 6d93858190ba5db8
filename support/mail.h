#pragma once
#include <string>
#include <vector>

namespace corvanta {

// The status texts of a mail that went out, and of one that had nobody to go to.
inline constexpr const char* kMailSent = "Sent";
inline constexpr const char* kMailNoRecipients = "No one to send to!";

// Sends one mail over plain SMTP to host:port (the port taken as a 16-bit value): connects,
// logs in with AUTH LOGIN when userName is not empty and the server offers LOGIN, sends, and
// disconnects, all within the call, on the caller's thread. The From is "Dorvel" with
// senderAddress, which is also the one Reply-To; recipients go to the To header as one
// comma-separated text, blindCopies (null = none) only to the envelope. The body is bodyText
// as its first line when not empty, then bodyLines (null = none). A non-empty attachmentFile
// is attached under its name without the folder, inline, and deleted when the call ends,
// sent or not.
// Never raises. status becomes "Sent"; "No one to send to!" when the recipient list is empty,
// in which case nothing is contacted and no file is touched; otherwise the text of the error
// that stopped the call (the server's reply or the client's message, never the password).
void SendMailEx(const std::string& userName, const std::string& password, const std::string& host, int port,
                const std::string& senderAddress, const std::vector<std::string>& recipients,
                const std::vector<std::string>* blindCopies, const std::string& subject,
                const std::string& bodyText, const std::vector<std::string>* bodyLines,
                const std::string& attachmentFile, std::string& status);

// SendMailEx with an empty password: the routine the program calls.
void SendMail(const std::string& userName, const std::string& host, int port, const std::string& senderAddress,
              const std::vector<std::string>& recipients, const std::vector<std::string>* blindCopies,
              const std::string& subject, const std::string& bodyText, const std::vector<std::string>* bodyLines,
              const std::string& attachmentFile, std::string& status);

}  // namespace corvanta
