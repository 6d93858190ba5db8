/*
 * Sends mail over SMTP through one libcurl easy handle that serves all calls of the object. The
 * constructor sets the lasting options and keeps a failure in setupError_, which Connect and Send
 * return before they touch the handle. Each of the two then sets the options of its own request
 * and runs it through Perform, where an empty result means success. During the transfer libcurl
 * calls back for the message bytes and passes on the dialogue, from which a failure text may be
 * taken.
 */
#include "support/CurlSmtp.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace corvanta {
namespace {

// libcurl's global set-up must run once, before any handle.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlSmtp::CurlSmtp(const std::string& host, int port) {
  InitCurlOnce();
  url_.reset(curl_url());
  curl_.reset(curl_easy_init());
  if (!url_ || !curl_) {
    setupError_ = "Out of memory";
    return;
  }
  // An IPv6 address stands in brackets in a URL.
  std::string urlHost = host.find(':') != std::string::npos && host.rfind('[', 0) != 0 ? "[" + host + "]" : host;
  // Keeps the low 16 bits, so the text is a number from 0 to 65535; 65561, for example, gives 25.
  std::string urlPort = std::to_string(static_cast<unsigned>(port) & 0xFFFFu);
  for (auto [part, value] : {std::pair{CURLUPART_SCHEME, std::string("smtp")}, std::pair{CURLUPART_HOST, urlHost},
                             std::pair{CURLUPART_PORT, urlPort}}) {
    if (CURLUcode rc = curl_url_set(url_.get(), part, value.c_str(), 0); rc != CURLUE_OK) {
      setupError_ = std::string(curl_url_strerror(rc)) + ": " + host + ":" + urlPort;
      return;
    }
  }
  CURL* c = curl_.get();
  CURLcode rc = CURLE_OK;
  // Keeps the first failure: later options are still set, but their results cannot replace it.
  auto set = [&rc](CURLcode result) {
    if (rc == CURLE_OK) rc = result;
  };
  set(curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors_));
  set(curl_easy_setopt(c, CURLOPT_CURLU, url_.get()));
  set(curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp"));
  set(curl_easy_setopt(c, CURLOPT_PROXY, ""));  // no proxy from the environment
  set(curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE)));
  set(curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds));
  set(curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, kReplyTimeoutSeconds));
  // A transfer that stalls gives up instead of blocking the window for ever.
  set(curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L));
  set(curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kReplyTimeoutSeconds));
  // The trace is how the server's own replies reach the status text.
  set(curl_easy_setopt(c, CURLOPT_VERBOSE, 1L));
  set(curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &CurlSmtp::OnDebug));
  set(curl_easy_setopt(c, CURLOPT_DEBUGDATA, this));
  set(curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &CurlSmtp::OnWrite));
  set(curl_easy_setopt(c, CURLOPT_READFUNCTION, &CurlSmtp::OnRead));
  set(curl_easy_setopt(c, CURLOPT_READDATA, this));
  if (rc != CURLE_OK) setupError_ = curl_easy_strerror(rc);
}

CurlSmtp::~CurlSmtp() = default;

std::optional<std::string> CurlSmtp::Connect() {
  if (setupError_) return setupError_;
  // Options stay on the handle between calls, so the upload mode of an earlier Send is switched
  // off here. NOOP gives libcurl a harmless command to run once it has connected.
  curl_easy_setopt(curl_.get(), CURLOPT_UPLOAD, 0L);
  curl_easy_setopt(curl_.get(), CURLOPT_CUSTOMREQUEST, "NOOP");
  return Perform();
}

int CurlSmtp::Socket() const {
  curl_socket_t socket = CURL_SOCKET_BAD;
  if (!curl_ || curl_easy_getinfo(curl_.get(), CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK) return -1;
  return socket == CURL_SOCKET_BAD ? -1 : static_cast<int>(socket);
}

std::optional<std::string> CurlSmtp::Send(const std::string& from, const std::vector<std::string>& to,
                                          const std::string& message) {
  if (setupError_) return setupError_;
  if (to.empty()) return "No recipient for the mail";
  // Builds a fresh list for each mail, so recipients of an earlier one do not carry over.
  recipients_.reset();
  for (const std::string& address : to) {
    curl_slist* head = recipients_.release();
    curl_slist* grown = curl_slist_append(head, address.c_str());
    // A failed append returns null and leaves the old list intact, so ownership goes back to
    // whichever head is valid and nothing leaks.
    recipients_.reset(grown ? grown : head);
    if (!grown) return "Out of memory";
  }
  // OnRead takes the bytes from this member during Perform, starting at uploaded_, so both must be
  // set before the transfer.
  upload_ = message;
  uploaded_ = 0;
  CURL* c = curl_.get();
  // Clears the NOOP left by Connect; otherwise it would still be set for this request.
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  // libcurl does not copy this list, which is why a member holds it until the transfer is over.
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients_.get());
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload_.size()));
  return Perform();
}

std::optional<std::string> CurlSmtp::Perform() {
  // Empties the buffer first, so that a failure for which libcurl writes no text cannot show the
  // message of an earlier one.
  errors_[0] = '\0';
  CURLcode rc = curl_easy_perform(curl_.get());
  if (rc == CURLE_OK) return std::nullopt;
  return FailureText(rc);
}

std::string CurlSmtp::FailureText(CURLcode code) const {
  // The server's own words when it refused the last command; libcurl's otherwise.
  const std::optional<SmtpReply>& reply = trace_.LastReply();
  // A last reply of 550 is returned in the server's words; after a 250 followed by a lost
  // connection, libcurl's text is used instead.
  if (reply && reply->code >= 400) return reply->Text();
  if (errors_[0] != '\0') return errors_;
  return curl_easy_strerror(code);
}

int CurlSmtp::OnDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* self) {
  auto* session = static_cast<CurlSmtp*>(self);
  // libcurl is C code, so no exception may leave this callback. Only commands and replies are
  // recorded; other trace types, such as the message data, are passed over.
  try {
    if (type == CURLINFO_HEADER_OUT)
      session->trace_.CommandSent(std::string_view(data, size));
    else if (type == CURLINFO_HEADER_IN)
      session->trace_.ReplyData(std::string_view(data, size));
  } catch (...) {
    // Only the status text's wording depends on the trace.
  }
  return 0;
}

std::size_t CurlSmtp::OnRead(char* buffer, std::size_t size, std::size_t count, void* self) {
  auto* session = static_cast<CurlSmtp*>(self);
  // Gives what fits or what is left, whichever is less: with 100 bytes to send, 60 sent and room
  // for 64, it copies 40. The next call returns 0, which ends the upload.
  std::size_t n = std::min(size * count, session->upload_.size() - session->uploaded_);
  std::memcpy(buffer, session->upload_.data() + session->uploaded_, n);
  session->uploaded_ += n;
  return n;
}

// Discards the data but reports it all as taken, since a smaller count would make libcurl fail the
// transfer.
std::size_t CurlSmtp::OnWrite(char*, std::size_t size, std::size_t count, void*) { return size * count; }

}  // namespace corvanta
