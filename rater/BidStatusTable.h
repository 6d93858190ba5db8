#pragma once

namespace corvanta::bidstatus {

// The bid-status table "BidStatus.dbf" in the data folder, as the program, start-up's index
// check and the sample-data tool all spell it: one row per registration of a bid.
inline constexpr const char* kTable = "BidStatus";
inline constexpr const char* kTag = "Bid";
inline constexpr const char* kKeyExpression = "local_bid";

// The fields: the upper-cased bid name, the registration stamp, one stamp per stage but the
// mail, and the bid link the export gives.
inline constexpr const char* kBid = "local_bid";
inline constexpr const char* kReceive = "Receive";
inline constexpr const char* kExpand = "expand";
inline constexpr const char* kRate = "rate";
inline constexpr const char* kMove = "move";
inline constexpr const char* kCostModel = "ot";
inline constexpr const char* kPost = "post";
inline constexpr const char* kGroup = "group";
inline constexpr const char* kSql = "sql";
inline constexpr const char* kBidLink = "bid_link";

// Every time-stamp field, in the order of the road of a bid.
inline constexpr const char* kStamps[] = {kReceive, kExpand, kRate, kMove, kCostModel, kPost, kGroup, kSql};

}  // namespace corvanta::bidstatus
