#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/CodeBase.h"
#include "tools/TableWriter.h"

// Small bids for the stage tests: a Services table of the test's own, a Head that selects
// some of its services, and a Tail of shipment rows, written as real tables.

namespace corvanta::test {

// One service of a test catalogue.
struct Svc {
  std::string stem;   // dbf_field
  std::string name;   // service
  char market;
  int level;
  bool letter;
  int code;
};

// One shipment row of a test Tail.
struct Ship {
  Ship(char market, int level, bool letter, int code, int pcs, double wgt, std::string desc,
       std::string postal = "M5V 3L9", std::string city = "Toronto", std::string ctry = "CA", std::string from = "",
       bool autoGen = false)
      : market(market), level(level), letter(letter), code(code), pcs(pcs), wgt(wgt), desc(std::move(desc)),
        postal(std::move(postal)), city(std::move(city)), ctry(std::move(ctry)), from(std::move(from)),
        autoGen(autoGen) {}
  char market;
  int level;
  bool letter;
  int code;
  int pcs;
  double wgt;
  std::string desc;
  std::string postal;
  std::string city;
  std::string ctry;
  std::string from;  // from_post
  bool autoGen;
};

// The Head of a test bid.
struct HeadSpec {
  std::set<std::string> selected;  // stems whose f + "p" is true
  bool multiOnly = true;
  bool hasPortfBid = true;
  bool portfBid = true;
  bool hasMob = true;
  bool mob = false;
  std::string postal = "L5B 3C1";
  std::string strategy = "Hold the line.";
};

// Which optional Tail fields the table has.
struct TailSpec {
  bool hasAutoGen = true;
  bool hasFromPost = true;
};

sample::Table ServicesTable(const std::vector<Svc>& services);
// Head fields f + "p", f + "1", f + "2" for every service of the catalogue.
sample::Table HeadTable(const std::string& bid, const std::vector<Svc>& services, const HeadSpec& spec);
sample::Table TailTable(const std::string& bid, const std::vector<Ship>& ships, const TailSpec& spec = {});

// Writes the tables into the folder; fails the test when one cannot be written.
void WriteTables(const std::string& folder, const std::vector<sample::Table>& tables);

// Package and letter services at levels 0 to 5 of one market, codes 10 * level + 1 (letter)
// and 10 * level + 2 (package), named "<market> L<level> Letter" and "... Pkg".
std::vector<Svc> LevelServices(char market, bool letters, bool packages);

// Every row of a table as "market level L|P code 'desc' pcs wgt auto", in natural order.
std::vector<std::string> ShipmentLines(Code4 session, const std::string& path);

}  // namespace corvanta::test
