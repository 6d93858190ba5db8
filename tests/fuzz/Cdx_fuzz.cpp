// Fuzz target: arbitrary bytes as a .cdx file, opened, walked, sought and changed; tags are
// replaced and added, so freed pages are reused. An index that opened must open again after.
#include <cstdint>
#include <string>
#include <vector>

#include "MemEnv.h"
#include "support/dbase/Cdx.h"

using namespace corvanta::dbase;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corvanta::fuzz::MemEnv env;
  env.Put("t.cdx", std::string(reinterpret_cast<const char*>(data), size));
  auto index = CdxIndex::Open(env, "t.cdx", true, nullptr);
  if (!index) return 0;
  const std::vector<std::string> names = index->TagNames();
  for (const std::string& name : names) {
    CdxTag* tag = index->FindTag(name);
    tag->SetKeyType(size % 2 ? KeyType::Numeric : KeyType::Character);
    std::string error;
    tag->Verify(&error);
    tag->Count();
    int steps = 0;
    for (std::uint32_t r = tag->First(); r != 0 && steps < 100000; r = tag->Next()) ++steps;
    if (steps >= 100000) __builtin_trap();  // a walk that does not end
    for (std::uint32_t r = tag->Last(); r != 0 && steps < 200000; r = tag->Prev()) ++steps;
    if (steps >= 200000) __builtin_trap();
    const std::string key(static_cast<std::size_t>(tag->KeyLength()), 'A');
    bool found = false;
    tag->Seek(key.substr(0, 3), &found);
    tag->Insert(key, 5);
    tag->Remove(key, 5);
    tag->Prev();
  }
  index->AddTag("NEW", "x", KeyType::Character, 4, {{"abcd", 1}, {"abce", 2}}, nullptr);
  index->RemoveTag("NEW");
  // Replacing a tag drops its old tree, damaged or not; new trees then take freed pages.
  if (!names.empty()) index->AddTag(names.front(), "x", KeyType::Character, 4, {{"wxyz", 3}}, nullptr);
  std::vector<std::pair<std::string, std::uint32_t>> many;
  for (std::uint32_t r = 1; r <= 400; ++r) many.emplace_back(std::to_string(100000 + r), r);
  index->AddTag("MANY", "y", KeyType::Character, 6, many, nullptr);
  const bool healthy = index->Healthy();
  index.reset();
  if (healthy && !CdxIndex::Open(env, "t.cdx", false, nullptr)) __builtin_trap();
  return 0;
}
