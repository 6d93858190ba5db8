#include "support/IniFile.h"

#include <cstdlib>

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION  // Debian's header keeps the template bodies behind this
#include <SimpleIni.h>

#include "support/FileSys.h"
#include "support/IniText.h"
#include "support/WholeNumber.h"

namespace corvanta {

namespace {

// It holds the cost-model password: only its owner reads a new one.
constexpr unsigned kNewFileMode = 0600;

// The file to write: the one a symbolic link names, so the link stays and its target is
// updated; "" for a link that names no file.
std::string WrittenPath(const std::string& path) {
  if (FileSys::Entry(path) != FileSys::EntryKind::Other) return path;
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(FileSys::Resolve(path).c_str(), nullptr), &std::free);
  return real && FileSys::FileExists(real.get()) ? std::string(real.get()) : std::string();
}

}  // namespace

// The file's text is what is written back; the reader parses it for the values.
struct TIniFile::Impl {
  CSimpleIniA ini{/*isUtf8=*/false, /*multiKey=*/false, /*multiLine=*/false};
  TIniText text;
  bool unreadable = false;  // the file is there but could not be read: never replace it

  void Parse() {
    ini.Reset();
    ini.LoadData(text.Text().data(), text.Text().size());
  }
};

TIniFile::TIniFile(const std::string& path) : path_(path), impl_(std::make_unique<Impl>()) {
  std::string data;
  if (FileSys::ReadAll(path_, data)) {
    impl_->text = TIniText(std::move(data));
    impl_->Parse();
  } else {
    impl_->unreadable = FileSys::Exists(path_);
  }
}

TIniFile::~TIniFile() = default;

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
  const char* v = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
  return v ? std::string(v) : fallback;
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                                   std::int32_t fallback) const {
  const char* v = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
  return v ? WholeNumberOr(v, fallback) : fallback;
}

std::vector<std::string> TIniFile::ReadSectionKeys(const std::string& section) const {
  CSimpleIniA::TNamesDepend keys;
  impl_->ini.GetAllKeys(section.c_str(), keys);
  keys.sort(CSimpleIniA::Entry::LoadOrder());
  std::vector<std::string> names;
  for (const auto& key : keys) names.emplace_back(key.pItem);
  return names;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  impl_->text.Set(section, key, value);
  impl_->Parse();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

bool TIniFile::UpdateFile() {
  if (impl_->unreadable) return false;
  const std::string target = WrittenPath(path_);
  return !target.empty() && FileSys::WriteAll(target, impl_->text.Text(), kNewFileMode);
}

}  // namespace corvanta
