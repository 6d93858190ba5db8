#include "support/IniFile.h"

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION  // Debian's header keeps the template bodies behind this
#include <SimpleIni.h>

#include "support/WholeNumber.h"
#include "support/FileSys.h"

namespace corvanta {

struct TIniFile::Impl {
  CSimpleIniA ini{/*isUtf8=*/false, /*multiKey=*/false, /*multiLine=*/false};
};

TIniFile::TIniFile(const std::string& path) : path_(path), impl_(std::make_unique<Impl>()) {
  impl_->ini.SetSpaces(false);
  std::string data;
  if (FileSys::ReadAll(path_, data)) impl_->ini.LoadData(data.data(), data.size());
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
  impl_->ini.SetValue(section.c_str(), key.c_str(), value.c_str());
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

bool TIniFile::UpdateFile() {
  std::string data;
  if (impl_->ini.Save(data) < 0) return false;
  return FileSys::WriteAll(path_, data);
}

}  // namespace corvanta
