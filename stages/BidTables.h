#pragma once
#include <string>

// The names of the bid's files, the reference tables and templates with their tags, and
// every field that a stage reads or writes, grouped by table. Stages, tools and tests take
// the names from here and spell none of their own. Field names match without regard to
// case; they are given as the program spells them. The bid-status table and the fields the
// stages stamp: rater/BidStatusTable.h.
//
// Forms of access (support/Util.h): text `fetch`, raw text `f4str` (GetFieldString),
// logical `tfetch`/`treplace`, integer `ifetch`/`ireplace`, floating `dfetch`/`dreplace`,
// probe `d4fieldNumber` or TRaterCore::HasField. The form of each field is noted beside it.

namespace corvanta::bidtables {

// --- Files of one bid: folder + bid name + suffix.

inline constexpr const char* kHead = "Head";          // opened as folder + bid + kHead (".dbf" added)
inline constexpr const char* kTail = "Tail";
inline constexpr const char* kHeadDbf = "Head.dbf";
inline constexpr const char* kHeadFpt = "Head.fpt";   // Head's memo file
inline constexpr const char* kTailDbf = "Tail.dbf";
inline constexpr const char* kTailFpt = "Tail.fpt";   // Tail's memo file, when it has memo fields
inline constexpr const char* kTailCdx = "Tail.cdx";   // the expansion's temporary index
inline constexpr const char* kHeadCdx = "Head.cdx";   // never made: Head has no index
inline constexpr const char* kHeadTxt = "Head.txt";   // sales-strategy text, rated folder
// The bid's three tables, in the order the move takes them to the rated folder. A Tail
// written with memo fields also has kTailFpt, which the move takes after them.
inline constexpr const char* kMovedSuffixes[] = {kHeadDbf, kHeadFpt, kTailDbf};

// Cost-model output in the cost-model folder (named "COST" in the command file, opened as "Cost").
inline constexpr const char* kCost = "COST";
inline constexpr const char* kImp = "IMP";
// Result tables and shipment totals in the results folder.
inline constexpr const char* kResH = "ResH";
inline constexpr const char* kResM = "ResM";
inline constexpr const char* kResF = "ResF";
inline constexpr const char* kShip = "Ship";          // bid + "Ship.dbf", temporary bid + "Ship.cdx"
inline constexpr const char* kShipDbf = "Ship.dbf";
inline constexpr const char* kShipCdx = "Ship.cdx";

// folder + bid + suffix, the one way every bid file is named.
inline std::string BidFile(const std::string& folder, const std::string& bid, const char* suffix) {
  return folder + bid + suffix;
}

// --- Head: one row of bid-level data (only the first row is read).
namespace head {
inline constexpr const char* portf_bid = "portf_bid";  // logical, optional: a portfolio bid
inline constexpr const char* mult_only = "mult_only";  // logical: priced as multi-piece only
inline constexpr const char* m_o_b = "m_o_b";          // logical, optional: rows may carry from_post
inline constexpr const char* postal = "postal";        // text: the bid's origin
inline constexpr const char* local_bid = "local_bid";  // text
inline constexpr const char* ssa_email = "ssa_email";  // text, optional
inline constexpr const char* ssa_name = "ssa_name";    // text
inline constexpr const char* comp_name = "comp_name";  // text
inline constexpr const char* sale_strat = "sale_strat";  // memo text
inline constexpr const char* avg_cube = "avg_cube";    // text

// Service families: f is a Services row's dbf_field; the suffix follows it directly.
inline std::string Selected(const std::string& f) { return f + "p"; }  // logical, optional
inline std::string Volume1(const std::string& f) { return f + "1"; }   // number, optional
inline std::string Volume2(const std::string& f) { return f + "2"; }   // number, optional

// Package profiles 1 to kProfiles: word + "_" + n, and "Tot_Cube" + n (no underscore).
inline constexpr int kProfiles = 15;
inline constexpr const char* kProfileWords[] = {"length", "width", "height", "no_pkgs", "cube"};
inline constexpr const char* kTotCube = "Tot_Cube";
inline std::string Profile(const char* word, int n) { return std::string(word) + "_" + std::to_string(n); }
inline std::string TotCube(int n) { return kTotCube + std::to_string(n); }
}  // namespace head

// --- Tail: one row per shipment, natural order; record numbers link the cost output.
namespace tail {
inline constexpr const char* market = "market";        // text: D, S, I as first character
inline constexpr const char* svc_level = "svc_level";  // integer
inline constexpr const char* letter = "letter";        // logical
inline constexpr const char* svc_code = "svc_code";    // integer (text in post-processing)
inline constexpr const char* svc_desc = "svc_desc";    // text
inline constexpr const char* tot_pcs = "tot_pcs";      // integer (also floating, text)
inline constexpr const char* tot_wgt = "tot_wgt";      // floating (written as integer)
inline constexpr const char* postal = "postal";        // text: destination
inline constexpr const char* city = "city";            // text; may be empty
inline constexpr const char* ctry_code = "ctry_code";  // text: key of Country
inline constexpr const char* from_post = "from_post";  // text, optional: the row's own origin
inline constexpr const char* auto_gen = "auto_gen";    // logical, optional: made by the expansion
inline constexpr const char* charge = "charge";        // floating
inline constexpr const char* addcharge = "addcharge";  // floating
inline constexpr const char* xAreachg = "xAreachg";    // floating
inline constexpr const char* tot_charge = "tot_charge";  // floating (text in the cost-model line)
inline constexpr const char* zone = "zone";            // integer; 0 = not rated
inline constexpr const char* tot_crate = "tot_crate";  // floating

// The expansion's present-services index: market, "1" letter / "0" package, level in two.
inline constexpr const char* kShipServTag = "ShipServ";
inline constexpr const char* kShipServKey = "market+IIF(letter,\"1\",\"0\")+STR(svc_level,2)";
// A key of that tag for a row's market text, kind and level.
inline constexpr const char* kShipServKeyFormat = "%s%d%2d";
}  // namespace tail

// --- Reference tables in the data folder (read only).
namespace services {
inline constexpr const char* kTable = "Services";      // natural order, one row per service
inline constexpr const char* dbf_field = "dbf_field";  // text: stem of Head's service fields
inline constexpr const char* service = "service";      // text: name, then "letter", "pkg" or "pak"
inline constexpr const char* market = "market";        // text
inline constexpr const char* svc_level = "svc_level";  // integer
inline constexpr const char* letter = "letter";        // logical
inline constexpr const char* svc_code = "svc_code";    // integer (text in post-processing)
inline constexpr const char* service_d = "service_d";  // text: description in volume rows
// A dbf_field of this text (any case): a service the expansion generates without a selection.
inline constexpr const char* kAutoGenStem = "auto_gen";
}  // namespace services

namespace country {
inline constexpr const char* kTable = "Country";
inline constexpr const char* kTag = "code";            // the country code, as Tail's ctry_code
inline constexpr const char* name = "name";            // text
}  // namespace country

namespace postal {
inline constexpr const char* kTable = "Postal";
inline constexpr const char* kTag = "postal";          // Canadian postal codes, six characters
inline constexpr const char* slic = "slic";            // text
inline constexpr const char* town = "town";            // text
}  // namespace postal

namespace uszip {
inline constexpr const char* kTable = "Uszip";
inline constexpr const char* kTag = "zip_code";        // first five characters of a ZIP code
inline constexpr const char* city_name = "city_name";  // text
}  // namespace uszip

namespace uspostal {
inline constexpr const char* kTable = "Uspostal";
inline constexpr const char* kTag = "zip";             // start-up makes it as "ZIP" on "postal"
inline constexpr const char* center = "center";        // text
inline constexpr const char* rrdd = "rrdd";            // text
}  // namespace uspostal

// --- Templates in the data folder (never written).
namespace results {
inline constexpr const char* kTable = "Results";       // structure copied for ResH, ResM, ResF
inline constexpr const char* Service = "Service";      // text
inline constexpr const char* svc_code = "svc_code";    // text
inline constexpr const char* letter = "letter";        // logical
inline constexpr const char* market = "market";        // text
inline constexpr const char* prod = "prod";            // text: "LTR" or "PKG"
// The eleven cost components, then the pieces and the total per piece (floating).
inline constexpr const char* pickup = "pickup";
inline constexpr const char* l_sort = "l_sort";
inline constexpr const char* c_sort = "c_sort";
inline constexpr const char* gr_feed = "gr_feed";
inline constexpr const char* ramp = "ramp";
inline constexpr const char* airfd = "airfd";
inline constexpr const char* brkge = "brkge";
inline constexpr const char* pd = "pd";
inline constexpr const char* dl = "dl";
inline constexpr const char* nop = "nop";
inline constexpr const char* gs = "gs";
inline constexpr const char* volume = "volume";
inline constexpr const char* expense = "expense";
}  // namespace results

namespace shipmentdata {
inline constexpr const char* kTable = "ShipmentData";  // copied whole to bid + "Ship.dbf"
inline constexpr const char* kTableDbf = "ShipmentData.dbf";
inline constexpr const char* kTag = "Zone";            // temporary tag of the totals table
inline constexpr const char* kTagKey = "Zone";
inline constexpr const char* Zone = "Zone";            // number
inline constexpr const char* Type = "Type";            // text
inline constexpr const char* tot_ship = "tot_ship";    // the totals, floating
inline constexpr const char* tot_pcs = "tot_pcs";
inline constexpr const char* tot_crate = "tot_crate";
inline constexpr const char* tot_zovrat = "tot_zovrat";
inline constexpr const char* tot_wgt = "tot_wgt";
inline constexpr const char* wgt_p_ship = "wgt_p_ship";
inline constexpr const char* tot_1lbrat = "tot_1lbrat";
}  // namespace shipmentdata

// --- The cost-model program's cost table (bid + "COST" in the cost-model folder).
namespace cost {
inline constexpr const char* model_id = "model_id";    // integer: one of the three model ids
inline constexpr const char* misc1 = "misc1";          // integer: the Tail record number
// Cost fields (floating), in the order post-processing adds them.
inline constexpr const char* pu = "pu";
inline constexpr const char* ls = "ls";
inline constexpr const char* cso = "cso";
inline constexpr const char* cst = "cst";
inline constexpr const char* csd = "csd";
inline constexpr const char* gfo = "gfo";
inline constexpr const char* gft = "gft";
inline constexpr const char* gfd = "gfd";
inline constexpr const char* aro = "aro";
inline constexpr const char* art = "art";
inline constexpr const char* ard = "ard";
inline constexpr const char* afo = "afo";
inline constexpr const char* aft = "aft";
inline constexpr const char* afd = "afd";
inline constexpr const char* brd = "brd";
inline constexpr const char* bro = "bro";
inline constexpr const char* pd = "pd";
inline constexpr const char* dl = "dl";
inline constexpr const char* noo = "noo";
inline constexpr const char* nod = "nod";
inline constexpr const char* nox = "nox";
inline constexpr const char* dis = "dis";
inline constexpr const char* adv = "adv";
inline constexpr const char* igs = "igs";
inline constexpr const char* cgs = "cgs";
inline constexpr const char* iis = "iis";
}  // namespace cost

// --- Cost-model exchange, post-processing and grouping (stages/RunCostModel.cpp,
// PostProcessCosts.cpp, GroupShipments.cpp).
// The input file is written in the rated folder and moved into the cost-model folder; the
// command file names it as it lies there, since the program opens exactly what it is given.
inline constexpr const char* kCostInput = "Vrin1.txt";
inline constexpr const char* kCostInputHeader = "FORMAT 11";
inline constexpr const char* kCostCommand = "testdde1.txt";
// The cost table as post-processing opens it (the program writes bid + kCost).
inline constexpr const char* kCostOpened = "Cost";

// --- The database the export writes (stages/ConvertToSql.cpp, BidExport.cpp,
// RecordConversion.cpp, ServiceZones.cpp): tables, the sequence, the dictionary view and
// the columns the statements name. The other columns of BidHeader, BidShipments,
// BidShipZones and BidResults are whatever the dictionary lists (db/schema.sql).
namespace db {
inline constexpr const char* BidHeader = "BidHeader";
inline constexpr const char* BidAdjCost = "BidAdjCost";
inline constexpr const char* BidVolumes = "BidVolumes";
inline constexpr const char* BidCubes = "BidCubes";
inline constexpr const char* BidShipments = "BidShipments";
inline constexpr const char* BidShipZones = "BidShipZones";
inline constexpr const char* BidResults = "BidResults";
inline constexpr const char* BidServices = "BidServices";
inline constexpr const char* BidStatus = "BidStatus";
inline constexpr const char* kSequence = "bid_sequence";
inline constexpr const char* kNextValue = "nextval";        // the sequence's column, read as integer
inline constexpr const char* kDictionary = "user_tab_columns";
inline constexpr const char* column_name = "column_name";  // of the dictionary view

inline constexpr const char* bid_link = "bid_link";        // every table: "BID" + ten digits
inline constexpr const char* kLinkPrefix = "BID";
inline constexpr const char* kLinkDigits = "%.10d";
inline constexpr const char* local_bid = "local_bid";      // BidHeader: the Head's local_bid
inline constexpr const char* sale_strat = "sale_strat";    // BidHeader: at most 1024 characters
inline constexpr const char* cost_link = "cost_link";      // BidAdjCost: starts with the link
inline constexpr const char* HMF = "HMF";                  // BidResults: "H", "M" or "F"
inline constexpr const char* service = "service";          // BidResults, BidServices
inline constexpr const char* type = "type";                // BidServices, BidShipZones
inline constexpr const char* zone = "zone";                // BidServices: ranges; BidShipZones: a zone
inline constexpr const char* service_d = "service_d";      // BidVolumes
inline constexpr const char* primary = "primary";
inline constexpr const char* volume_1 = "volume_1";
inline constexpr const char* volume_2 = "volume_2";
inline constexpr const char* Tot_Cube = "Tot_Cube";        // BidCubes, beside head::kProfileWords
inline constexpr const char* created = "created";          // BidStatus
}  // namespace db

}  // namespace corvanta::bidtables
