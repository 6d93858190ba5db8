// A bid written by another program (Debian's python3-dbf, field names in either case, a memo
// field in Tail) goes through expansion, rating and the move; dbfread reads the rated Tail.
#include <gtest/gtest.h>

#include "stages/BidTables.h"
#include "support/FileSys.h"
#include "testsupport/Python.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestCore.h"

namespace corvanta::test {
namespace {

using namespace bidtables;
using Lines = std::vector<std::string>;

// Writes x1Head and x1Tail with python3-dbf, then gives some fields lower-case names in the
// file, as other writers store them.
const char kWriteBid[] = R"(
import sys, dbf
folder = sys.argv[1]
head = dbf.Table(folder + '/x1Head.dbf',
    'local_bid C(10); postal C(7); portf_bid L; mult_only L; m_o_b L; sale_strat M; '
    'd0pkgp L; d1pkgp L; d1pkg1 N(9,0); d1pkg2 N(9,0); d2pkgp L; d3pkgp L; d3pkg1 N(9,0); d3pkg2 N(9,0); '
    'd4pkgp L; d5pkgp L; d2ltrp L',
    codepage='cp1252', dbf_type='fp')
head.open(dbf.READ_WRITE)
head.append(('X1', 'L5B 3C1', True, False, True, 'Win the Ontario volume.\r\nMatch on Quebec.',
             False, True, 10, 9, False, True, 5, 4, False, False, False))
head.close()
tail = dbf.Table(folder + '/x1Tail.dbf',
    'market C(1); svc_level N(2,0); letter L; svc_code N(3,0); svc_desc C(40); tot_pcs N(6,0); '
    'tot_wgt N(10,2); postal C(10); city C(30); ctry_code C(2); from_post C(10); auto_gen L; '
    'charge N(12,2); addcharge N(12,2); xareachg N(10,2); tot_charge N(12,2); zone N(4,0); notes M',
    codepage='cp1252', dbf_type='fp')
tail.open(dbf.READ_WRITE)
tail.append(('D', 1, False, 67, 'Expedited Pkg', 3, 12.0, 'M5V 3L9', 'Toronto', 'CA', '', False,
             0, 0, 0, 0, 0, 'Fragile\r\nkeep upright'))
tail.append(('D', 3, False, 32, 'Express Noon Pkg', 1, 2.0, 'H2Y 1C6', '', 'CA', 'K1P 1J1', False,
             0, 0, 0, 0, 0, ''))
tail.append(('D', 2, True, 54, 'Express Letter', 1, 0.5, 'K1A 0A6', '', 'CA', '', False,
             0, 0, 0, 0, 0, 'By noon'))
tail.close()
lower = {b'POSTAL', b'PORTF_BID', b'M_O_B', b'D1PKGP', b'SVC_LEVEL', b'LETTER', b'AUTO_GEN', b'FROM_POST'}
for name in ('x1Head.dbf', 'x1Tail.dbf'):
    with open(folder + '/' + name, 'r+b') as f:
        data = bytearray(f.read())
        at = 32
        while data[at] != 0x0D:
            field = bytes(data[at:at + 11]).rstrip(b'\0')
            if field in lower:
                data[at:at + len(field)] = field.lower()
            at += 32
        f.seek(0)
        f.write(data)
)";

// Every row of the rated Tail as dbfread reads it.
const char kReadTail[] = R"(
import sys
from dbfread import DBF
for r in DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict'):
    r = {k.lower(): v for k, v in r.items()}
    print('%s%d %d %s %.2f %.2f %d %r' % (r['market'], r['svc_level'], r['svc_code'],
          'auto' if r['auto_gen'] else 'recv', r['charge'], r['tot_charge'], r['zone'], r['notes']))
)";

TEST(StagesInterop, ABidWrittenByPythonDbfThroughTheFirstThreeStages) {
  TestCore c;
  ASSERT_TRUE(c.StartEngine());
  int status = 0;
  RunPython(kWriteBid, {c->RecvFolder}, status);
  ASSERT_EQ(status, 0);
  c->AppendBidStatus("x1");
  c->ExpandShipments("x1");
  c->RateShipments("x1");
  c->MoveToRated("x1");
  EXPECT_EQ(c.memo->Lines(), (Lines{"Expanding... - x1  Ok", "Rating... - x1 1  Ok", "Move to 'Rated'... - x1  Ok"}));
  EXPECT_EQ(ReadFile(BidFile(c->RatedFolder, "x1", kHeadTxt)), "Win the Ontario volume.\r\nMatch on Quebec.\r\n");
  // The Tail's memo file goes with it.
  EXPECT_TRUE(FileSys::ListFiles(c->RecvFolder).empty());

  const std::string rows = RunPython(kReadTail, {BidFile(c->RatedFolder, "x1", kTailDbf)}, status);
  ASSERT_EQ(status, 0);
  // From Ontario: Toronto zone 1, Montreal (from its own origin, Ottawa) zone 2; the bid is not
  // multi-piece only, so three packages are single-rated. The letter's level is present, not
  // selected: it gets no copies. Memos are copied.
  EXPECT_EQ(rows,
            "D1 67 recv 47.70 47.70 1 'Fragile\\r\\nkeep upright'\n"
            "D3 32 recv 22.20 22.20 2 ''\n"
            "D2 54 recv 10.25 10.25 1 'By noon'\n"
            "D0 20 auto 39.60 39.60 1 'Fragile\\r\\nkeep upright'\n"
            "D2 12 auto 55.80 55.80 1 'Fragile\\r\\nkeep upright'\n"
            "D4 42 auto 24.80 24.80 2 None\n"  // an empty memo is stored as no memo block
            "D5 52 auto 27.40 27.40 2 None\n");
}

}  // namespace
}  // namespace corvanta::test
