#pragma once
#include <string>
#include <vector>

namespace corvanta::zov {

// Service codes that the sample tables treat as letter services (EasyZone adds 300).
inline const std::vector<int> kSampleLetterServiceCodes = {1, 2, 3};

// Every zone number that EasyZone gives with the sample tables: the engine zones 1-8
// (1-6 within Canada by distance, 7 the US, 8 elsewhere) and 301-308 for letter services.
std::vector<int> SampleEasyZones();

// Writes the sample city, zone and rate tables into dataFolder (made when missing),
// replacing earlier ones; false when a file cannot be written.
bool WriteSampleRatingData(const std::string& dataFolder);

}  // namespace corvanta::zov
