#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace corvanta::mime {

// The character set of every text the program mails: its texts are single-byte Windows-1252.
inline constexpr std::string_view kCharset = "windows-1252";

// Base64 without line breaks (RFC 4648).
std::string Base64(std::string_view data);
// Base64 in lines of 76 characters, each ended by CR LF, as a MIME body part carries it.
std::string Base64Lines(std::string_view data);

// Quoted-printable form (RFC 2045) of a text whose lines end in CR LF; no line of the result
// is longer than 76 characters.
std::string QuotedPrintable(std::string_view text);

// True when every byte is printable ASCII or a blank: the text can stand in a header as it is.
bool IsPlainHeaderText(std::string_view text);

// One complete header line "Name: value" CR LF for unstructured text (a subject): plain text
// folded at blanks, anything else as RFC 2047 encoded words.
std::string UnstructuredHeader(std::string_view name, std::string_view value);
// One complete header line for structured text (addresses), folded at blanks; bytes kept.
std::string StructuredHeader(std::string_view name, std::string_view value);

// A MIME parameter: name="value" (quoted-string) for plain text, RFC 2231 name*= otherwise.
std::string Parameter(std::string_view name, std::string_view value);

}  // namespace corvanta::mime
