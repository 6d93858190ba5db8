#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvanta {

// A settings file as the program reads and writes it: sections and keys matched without
// regard to case; a write changes only the lines of its key, so every other line (comments,
// unknown keys, lines without "="), the order and the line ends stay; new sections and keys
// are placed in the order of their first writes. Values are bytes as they stand in the file.
class TIniFile {
 public:
  // Reads the file when it exists; a missing or unreadable file reads as empty.
  explicit TIniFile(const std::string& path);
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  // The value, or fallback when the section or key is missing.
  std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
  // The value as a whole number ("0x" hexadecimal too), or fallback when missing or not one.
  std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t fallback) const;
  // The keys of a section in the order they stand in the file.
  std::vector<std::string> ReadSectionKeys(const std::string& section) const;

  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);

  // Writes the file back, keeping its permissions (a new file is its owner's alone); a file
  // that is a symbolic link is written through it, to the file it names. False when it cannot
  // be written (a link that names no file included), and when the file exists but could not
  // be read at the start.
  bool UpdateFile();

 private:
  struct Impl;
  std::string path_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace corvanta
