#pragma once
#include <string>

namespace corvanta {

// The verb of an SQL text: its first six characters upper-cased (a to z), then with
// leading and trailing characters of code 32 or below removed. So " select" is no SELECT.
std::string SqlVerb(const std::string& sql);

// The third word of a text whose words are separated by single blanks, counted only when a
// blank follows it; two adjacent blanks delimit an empty word. "SELECT * INTO t FROM s"
// gives "INTO", "SELECT a, b INTO x" gives "b", "SELECT x INTO" gives "".
std::string ThirdWord(const std::string& sql);

}  // namespace corvanta
