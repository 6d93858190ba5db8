/*
 * Runs a Python SMTP server as a child process and exchanges everything with it through files in
 * the object's temporary folder. The constructor writes config.json, starts the child and polls
 * for the port file; Sessions and Messages parse whatever numbered files are there at the time of
 * the call. Strings cross the JSON border as Latin-1 in both directions. Stop ends and reaps the
 * child, and a pid_ of -1 means there is none left to wait for.
 */
#include "testsupport/SmtpServer.h"

#include "testsupport/Process.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>


namespace corvanta::test {
namespace {

std::string ScriptPath() {
  return (std::filesystem::path(CORVANTA_TEST_FIXTURES).parent_path() / "testsupport" / "smtp_server.py").string();
}

// The files name-N.ext of a folder, by N.
std::vector<std::string> Numbered(const std::string& folder, const std::string& prefix, const std::string& ext) {
  std::vector<std::pair<long, std::string>> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // The name must be longer than prefix and extension together, so the two cannot overlap and
    // the length computed below cannot wrap. "session-12.jsonl" has 16 characters, 8 and 6 of them
    // fixed, which leaves "12".
    if (name.rfind(prefix, 0) != 0 || name.size() <= prefix.size() + ext.size() ||
        name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
      continue;
    std::string number = name.substr(prefix.size(), name.size() - prefix.size() - ext.size());
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
    found.emplace_back(std::stol(number), entry.path().string());
  }
  // Sorting by the parsed number puts session-10 after session-2; sorting by file name would not.
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& [number, path] : found) paths.push_back(path);
  return paths;
}

// A key the object lacks gives an empty string, so an event without a login simply has an empty
// one.
std::string Latin1(const QJsonValue& value) { return value.toString().toLatin1().toStdString(); }

QJsonArray Strings(const std::vector<std::string>& items) {
  QJsonArray array;
  for (const std::string& item : items) array.append(QString::fromLatin1(item.c_str()));
  return array;
}

}  // namespace

std::vector<std::string> SmtpSession::Commands() const {
  std::vector<std::string> names;
  for (const SmtpEvent& e : events)
    if (e.name != "connect" && e.name != "closed") names.push_back(e.name);
  return names;
}

// The pointer leads into events, so the session must stay alive and unchanged while it is used; a
// temporary from Sessions() is gone after the full expression.
const SmtpEvent* SmtpSession::Find(const std::string& name) const {
  for (const SmtpEvent& e : events)
    if (e.name == name) return &e;
  return nullptr;
}

SmtpServer::SmtpServer(const SmtpServerConfig& config) {
  // Written before the start, so the settings are there for the very first connection.
  Configure(config);
  std::string log = dir_ / "server.log";
  const std::string python = "/usr/bin/python3", script = ScriptPath();
  pid_ = StartProgram({python, script, dir_.path()}, "", log);
  if (pid_ <= 0) throw std::runtime_error("cannot start " + python + " " + script);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string port = ReadFile(dir_ / "port");
    if (!port.empty()) {
      port_ = std::stoi(port);
      return;
    }
    int wstatus = 0;
    // Notices a child that ended early, so a broken script fails at once with its log instead of
    // after the full 20 seconds.
    if (waitpid(pid_, &wstatus, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("the SMTP test server ended at start-up:\n" + ReadFile(log));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The destructor does not run for an object whose constructor throws, so the child has to be
  // ended here.
  Stop();
  throw std::runtime_error("the SMTP test server did not start listening:\n" + ReadFile(log));
}

SmtpServer::~SmtpServer() { Stop(); }

void SmtpServer::Stop() {
  // kill with -1 would signal every process this user may signal, and with 0 the whole process
  // group. The check also makes a second Stop harmless.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // 500 rounds of 10 ms give the child about 5 seconds to act on SIGTERM.
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // SIGKILL cannot be caught or ignored, so the wait that follows may block.
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void SmtpServer::Configure(const SmtpServerConfig& config) {
  QJsonObject users;
  for (const auto& [login, password] : config.users)
    users.insert(QString::fromLatin1(login.c_str()), QString::fromLatin1(password.c_str()));
  QJsonObject json;
  json.insert("users", users);
  json.insert("auth_required", config.authRequired);
  // Without a value the key is left out altogether, which differs from an empty list, written as
  // [].
  if (config.authMechanisms) json.insert("auth_mechanisms", Strings(*config.authMechanisms));
  json.insert("refuse_ehlo", config.refuseEhlo);
  json.insert("refused_recipients", Strings(config.refusedRecipients));
  json.insert("close_on_auth", config.closeOnAuth);
  WriteFile(dir_ / "config.json", QJsonDocument(json).toJson().toStdString());
}

std::vector<SmtpSession> SmtpServer::Sessions() const {
  std::vector<SmtpSession> sessions;
  for (const std::string& path : Numbered(dir_.path(), "session-", ".jsonl")) {
    SmtpSession session;
    std::istringstream lines(ReadFile(path));
    for (std::string line; std::getline(lines, line);) {
      QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
      SmtpEvent e;
      e.name = Latin1(o["event"]);
      e.arg = Latin1(o["arg"]);
      e.mechanism = Latin1(o["mechanism"]);
      e.login = Latin1(o["login"]);
      e.password = Latin1(o["password"]);
      // Events logged without this key count as accepted.
      e.accepted = o["accepted"].toBool(true);
      session.events.push_back(e);
    }
    sessions.push_back(std::move(session));
  }
  return sessions;
}

std::vector<SmtpMessage> SmtpServer::Messages() const {
  std::vector<SmtpMessage> messages;
  for (const std::string& path : Numbered(dir_.path(), "message-", ".json")) {
    QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(path))).object();
    SmtpMessage m;
    m.mailFrom = Latin1(o["mail_from"]);
    for (const QJsonValue& to : o["rcpt_tos"].toArray()) m.rcptTos.push_back(Latin1(to));
    // Cuts the 5 characters of ".json", so message-3.json leads to message-3.eml beside it.
    m.data = ReadFile(path.substr(0, path.size() - 5) + ".eml");
    messages.push_back(std::move(m));
  }
  return messages;
}

// Binds to port 0, for which the system picks a free port, and asks getsockname which one it was.
// The socket never listens and is closed before the return, so the port is not reserved for the
// caller. The result is 0 when a step fails.
int UnusedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  if (s >= 0) close(s);
  return port;
}

}  // namespace corvanta::test
