#pragma once
#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/SmtpReply.h"

namespace corvanta {

// One SMTP connection made by libcurl and kept between its transfers; libcurl sends QUIT when
// the session ends. Plain SMTP only: no TLS, no proxy, and libcurl is never handed a password.
class CurlSmtp {
 public:
  // Longest wait for a connection, and for each reply of the server.
  static constexpr long kConnectTimeoutSeconds = 20;
  static constexpr long kReplyTimeoutSeconds = 60;

  CurlSmtp(const std::string& host, int port);
  ~CurlSmtp();
  CurlSmtp(const CurlSmtp&) = delete;
  CurlSmtp& operator=(const CurlSmtp&) = delete;

  // Connects (greeting, EHLO or, when EHLO is refused, HELO) and sends NOOP.
  // Empty on success; otherwise the status text.
  std::optional<std::string> Connect();
  // True when the server's EHLO reply listed LOGIN among its AUTH mechanisms.
  bool OffersAuthLogin() const { return trace_.OffersAuthLogin(); }
  // The socket of the open connection, -1 when there is none.
  int Socket() const;
  // The mail transaction, on the open connection or a new one: MAIL FROM, RCPT TO for each
  // address (at least one), DATA with the message (not dot-stuffed). Empty on success; otherwise
  // the status text.
  std::optional<std::string> Send(const std::string& from, const std::vector<std::string>& to,
                                  const std::string& message);

 private:
  struct EasyCleanup {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
  };
  struct UrlCleanup {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
  };
  struct ListCleanup {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
  };

  std::optional<std::string> Perform();
  std::string FailureText(CURLcode code) const;
  static int OnDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* self);
  static std::size_t OnRead(char* buffer, std::size_t size, std::size_t count, void* self);
  static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* self);

  // Declared before the handle, so they outlive it: cleaning up the handle sends QUIT, which
  // still writes to the trace and the error buffer.
  std::unique_ptr<CURLU, UrlCleanup> url_;
  std::unique_ptr<curl_slist, ListCleanup> recipients_;
  std::optional<std::string> setupError_;
  char errors_[CURL_ERROR_SIZE] = {};
  SmtpTrace trace_;
  std::string upload_;
  std::size_t uploaded_ = 0;
  std::unique_ptr<CURL, EasyCleanup> curl_;
};

}  // namespace corvanta
