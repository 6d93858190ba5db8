/*
 * Turns the header bytes of a table file into a checked list of fields, and builds such bytes for
 * a new table. Both directions fill a local header and move it to the caller only after the last
 * check, so a failure leaves `out` as it was. Field offsets are summed from the widths in
 * descriptor order. Stamp copies the struct's counts and flags back into `bytes`, so it has to run
 * after they are set, and BlankRecord lays out an empty row from a finished header.
 */
#include "support/dbase/DbfHeader.h"

#include <cstring>

#include "support/dbase/FieldCodec.h"

namespace corvanta::dbase {
namespace {

using FieldCodec::GetUInt16;
using FieldCodec::GetUInt32;
using FieldCodec::PutUInt16;
using FieldCodec::PutUInt32;

constexpr std::size_t kPrefix = 32;
constexpr std::size_t kDescriptor = 32;
// Follows the terminator in Visual FoxPro tables; BuildHeader counts it in headerLength and leaves
// it zeroed.
constexpr std::size_t kBacklink = 263;
constexpr char kTerminator = 0x0D;

bool KnownVersion(std::uint8_t v) {
  return v == 0x03 || v == 0x83 || v == 0xF5 || v == 0x30 || v == 0x31 || v == 0x32;
}

// The types that BlankRecord fills with zeros instead of blanks. M and G belong here only under
// Visual FoxPro, where they are 4 bytes wide instead of 10.
bool IsBinaryType(char type, bool vfp) {
  switch (type) {
    case 'I': case 'B': case 'T': case 'Y': case '0': return true;
    case 'M': case 'G': return vfp;
    default: return false;
  }
}

// The width a type must have, or 0 when it varies.
int FixedWidth(char type, bool vfp) {
  switch (type) {
    case 'L': return 1;
    case 'D': return 8;
    case 'I': return 4;
    case 'B': case 'T': case 'Y': return 8;
    case 'M': case 'G': return vfp ? 4 : 10;
    default: return 0;
  }
}

bool ValidName(const std::string& name) {
  // Ten characters leave at least one NUL in the 11 bytes before the type letter of a descriptor.
  if (name.empty() || name.size() > 10) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    // A digit may not come first: "A1" passes, "1A" does not.
    if (!(letter || (digit && i > 0))) return false;
  }
  return true;
}

}  // namespace

MemoKind DbfHeader::Memo() const {
  bool any = false;
  for (const auto& f : fields) any = any || f.type == 'M' || f.type == 'G';
  if (!any) return MemoKind::None;
  // The answer rests on the fields, so a 0x03 table with an M field gives Dbt too.
  return (IsVisualFoxPro() || version == 0xF5) ? MemoKind::Fpt : MemoKind::Dbt;
}

// Patches the prefix in place. Bytes 12 to 27, 30 and 31 are not touched, so what was read there
// survives a rewrite.
void DbfHeader::Stamp(int year, int month, int day) {
  if (bytes.size() < kPrefix) bytes.resize(kPrefix, '\0');
  bytes[0] = static_cast<char>(version);
  // One byte holds 1900 to 2155: 2024 is stored as 124, and a year outside that range as 0.
  bytes[1] = static_cast<char>(year >= 1900 && year < 1900 + 256 ? year - 1900 : 0);
  bytes[2] = static_cast<char>(month);
  bytes[3] = static_cast<char>(day);
  PutUInt32(&bytes[4], recordCount);
  PutUInt16(&bytes[8], headerLength);
  PutUInt16(&bytes[10], recordLength);
  bytes[28] = static_cast<char>(tableFlags);
  bytes[29] = static_cast<char>(codePage);
}

bool ReadHeader(File& file, DbfHeader& out, std::string& error) {
  const std::int64_t size = file.Size();
  // The prefix is read by itself first, because it holds the header length that the full read
  // needs.
  char prefix[kPrefix];
  if (size < static_cast<std::int64_t>(kPrefix) || !file.ReadAt(0, prefix, kPrefix)) {
    error = "file too short for a table header";
    return false;
  }
  DbfHeader h;
  h.version = static_cast<std::uint8_t>(prefix[0]);
  if (!KnownVersion(h.version)) {
    error = "not a table of a known version";
    return false;
  }
  h.recordCount = GetUInt32(prefix + 4);
  h.headerLength = GetUInt16(prefix + 8);
  h.recordLength = GetUInt16(prefix + 10);
  h.tableFlags = static_cast<std::uint8_t>(prefix[28]);
  h.codePage = static_cast<std::uint8_t>(prefix[29]);
  // The smallest header is 32 + 32 + 1 = 65 bytes, with one descriptor and the terminator. The
  // smallest record is the deletion flag and one byte of data.
  if (h.headerLength < kPrefix + kDescriptor + 1 || h.headerLength > size || h.recordLength < 2) {
    error = "damaged table header";
    return false;
  }
  h.bytes.resize(h.headerLength);
  if (!file.ReadAt(0, h.bytes.data(), h.headerLength)) {
    error = "cannot read the table header";
    return false;
  }
  const bool vfp = h.IsVisualFoxPro();
  int offset = 1;
  // Stops at the terminator, or where no whole descriptor fits any more, so a header without a
  // terminator is still read.
  for (std::size_t at = kPrefix; at + kDescriptor <= h.headerLength && h.bytes[at] != kTerminator; at += kDescriptor) {
    const char* d = h.bytes.data() + at;
    DbfField f;
    // The name may fill all 11 bytes with no NUL, hence the bounded length.
    f.name.assign(d, strnlen(d, 11));
    f.type = d[11];
    f.length = static_cast<unsigned char>(d[16]);
    f.decimals = static_cast<unsigned char>(d[17]);
    f.flags = vfp ? static_cast<std::uint8_t>(d[18]) : 0;
    f.system = vfp && (f.flags & 0x01) != 0;
    f.offset = offset;
    const int fixed = FixedWidth(f.type, vfp);
    // FieldAccess decodes I, B, T and Y by reading 4 or 8 bytes without looking at the length, so
    // a wrong width must be refused here.
    if (f.name.empty() || f.length == 0 || (fixed != 0 && f.length != fixed) ||
        ((f.type == 'N' || f.type == 'F') && f.length > 20)) {
      error = "damaged field descriptor";
      return false;
    }
    offset += f.length;
    h.fields.push_back(std::move(f));
  }
  // `offset` is now 1 plus all widths: fields of 10 and 8 bytes need a record of at least 19. A
  // longer record is accepted.
  if (h.fields.empty() || offset > h.recordLength) {
    error = "field descriptors do not fit the record";
    return false;
  }
  out = std::move(h);
  return true;
}

bool BuildHeader(std::uint8_t version, std::uint8_t codePage, const std::vector<FieldSpec>& fields,
                 DbfHeader& out, std::string& error) {
  if (!KnownVersion(version)) {
    error = "unsupported table version";
    return false;
  }
  if (fields.empty() || fields.size() > 255) {
    error = "a table needs 1 to 255 fields";
    return false;
  }
  DbfHeader h;
  h.version = version;
  h.codePage = codePage;
  const bool vfp = h.IsVisualFoxPro();
  // Two fields give 32 + 64 + 1 = 97 bytes, or 360 with the backlink. The limit of 255 fields
  // gives at most 8456, which fits the 16-bit length.
  const std::size_t headerLength = kPrefix + kDescriptor * fields.size() + 1 + (vfp ? kBacklink : 0);
  h.headerLength = static_cast<std::uint16_t>(headerLength);
  h.bytes.assign(headerLength, '\0');
  int offset = 1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec& s = fields[i];
    DbfField f;
    f.name = s.name;
    // Upper-cased before the duplicate test below, so "Name" and "NAME" collide.
    for (char& c : f.name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    f.type = static_cast<char>(s.type >= 'a' && s.type <= 'z' ? s.type - 32 : s.type);
    const int fixed = FixedWidth(f.type, vfp);
    // For a type of fixed width the length asked for is ignored.
    f.length = fixed != 0 ? fixed : s.length;
    f.decimals = s.decimals;
    f.offset = offset;
    bool ok = ValidName(f.name);
    for (const auto& other : h.fields) ok = ok && other.name != f.name;
    switch (f.type) {
      case 'C': ok = ok && f.length >= 1 && f.length <= 254 && f.decimals == 0; break;
      // Decimals must leave room for the point and one digit: a width of 5 allows 3 decimals, as
      // in 9.999.
      case 'N': case 'F': ok = ok && f.length >= 1 && f.length <= 20 && f.decimals >= 0 &&
                               (f.decimals == 0 || f.decimals <= f.length - 2); break;
      case 'L': case 'D': case 'M': f.decimals = 0; break;
      case 'I': case 'B': case 'T': case 'Y': ok = ok && vfp; if (f.type != 'B') f.decimals = f.type == 'Y' ? 4 : 0; break;
      default: ok = false;
    }
    if (!ok || f.decimals > 18) {
      error = "bad field: " + s.name;
      return false;
    }
    char* d = h.bytes.data() + kPrefix + kDescriptor * i;
    // Fits because ValidName capped the length; the rest of the name stays NUL from the assign
    // above.
    std::memcpy(d, f.name.data(), f.name.size());
    d[11] = f.type;
    // ReadHeader does not use this stored offset but sums the widths again.
    PutUInt32(d + 12, static_cast<std::uint32_t>(offset));
    d[16] = static_cast<char>(f.length);
    d[17] = static_cast<char>(f.decimals);
    offset += f.length;
    h.fields.push_back(std::move(f));
  }
  // Must come before the narrowing to 16 bits below, which would wrap.
  if (offset > 65535) {
    error = "record too long";
    return false;
  }
  h.bytes[kPrefix + kDescriptor * fields.size()] = kTerminator;
  h.recordLength = static_cast<std::uint16_t>(offset);
  if (h.Memo() != MemoKind::None && vfp) h.tableFlags |= kTableFlagMemo;
  // Needs recordLength and tableFlags in place, since it copies them into `bytes`.
  h.Stamp(1900, 1, 1);
  out = std::move(h);
  return true;
}

std::string BlankRecord(const DbfHeader& header) {
  // The blank at byte 0 is also kLive, so the new row is not marked deleted.
  std::string r(header.recordLength, ' ');
  const bool vfp = header.IsVisualFoxPro();
  for (const auto& f : header.fields)
    if (IsBinaryType(f.type, vfp)) std::memset(&r[static_cast<std::size_t>(f.offset)], 0, static_cast<std::size_t>(f.length));
  return r;
}

}  // namespace corvanta::dbase
