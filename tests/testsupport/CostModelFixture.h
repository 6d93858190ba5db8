#pragma once
#include <string>
#include <vector>

#include "support/CodeBase.h"
#include "testsupport/TestCore.h"

namespace corvanta::test {

// Helpers of the cost-model, post-processing and grouping tests.

// The fields of one comma-separated line (the format has no quoting).
std::vector<std::string> CommaFields(const std::string& line);
// The lines of a CR LF text file; fails the test on a line end that is not CR LF.
std::vector<std::string> CrLfLines(const std::string& text);

// Every row of a table in record order, the fields asked for as fetch gives them, read in a
// session of its own; fails the test when the table does not open.
std::vector<std::vector<std::string>> TableRows(const std::string& path, const std::vector<std::string>& fields);

// The core with the registered bid and the cost-model stand-in beside the executable as its
// program, as the build's default settings name it.
void PrepareCostModel(TestCore& t, const std::string& bid);

// Writes the sample bid's three tables (tools' pb1001) into the core's receive folder, as the
// intake leaves them; fails the test when it cannot.
void PutSampleBidInRecv(TestCore& t);

// The build's recording cost model, copied to `path` (a stand-in that writes no table).
void InstallRecordingCostModel(const std::string& path);

}  // namespace corvanta::test
