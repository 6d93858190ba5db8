#pragma once
#include <string>
#include <vector>

namespace corvanta::test {

// One shipment of a rated bid's Tail, as the rating stage leaves it.
struct RatedShipment {
  std::string market = "D";
  int svcCode = 67;
  bool letter = false;
  double pieces = 1;
  double weight = 2;
  std::string postal = "M5H 2N2";
  std::string country = "CA";
  double charge = 10;     // tot_charge
  double addcharge = 0;
  int zone = 1;
  double crate = 0;       // tot_crate
};

// The Head of a rated bid: origin, pricing flag, average cube and service volumes.
struct RatedHead {
  std::string postal = "L5B 3C1";
  bool multOnly = false;
  double avgCube = 0.0283;  // N(9,5): fetch gives "0.02830"
  struct Volume {
    std::string stem;       // a Services dbf_field: Head gets stem + "1" and stem + "2"
    int volume1, volume2;
  };
  std::vector<Volume> volumes;
};

// Writes folder + bid + "Head.dbf" and bid + "Tail.dbf" (the fields the later stages read,
// tot_pcs with `piecesDecimals` decimals), replacing earlier ones; fails the test on error.
void WriteRatedBid(const std::string& folder, const std::string& bid, const RatedHead& head,
                   const std::vector<RatedShipment>& shipments, int piecesDecimals = 0);

}  // namespace corvanta::test
