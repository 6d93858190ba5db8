#!/usr/bin/python3
"""The yardstick for bench/dbase_bench.cpp: python3-dbf appends 100,000 Tail-layout rows
(the same ten fields set) and python3-dbfread scans them reading one numeric field.
Run with /usr/bin/python3; prints seconds for each."""
import os
import sys
import tempfile
import time

import dbf
import dbfread

ROWS = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
SPEC = ("market C(1); svc_level N(2,0); letter L; svc_code N(4,0); svc_desc C(30); tot_pcs N(6,0); "
        "tot_wgt N(10,2); postal C(10); city C(25); ctry_code C(2); from_post C(10); auto_gen L; "
        "charge N(10,2); addcharge N(10,2); xareachg N(10,2); tot_charge N(12,2); zone N(4,0); "
        "tot_crate N(10,2)")

with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "tail.dbf")
    table = dbf.Table(path, SPEC, dbf_type="db3")
    table.open(mode=dbf.READ_WRITE)
    start = time.time()
    for i in range(ROWS):
        table.append({"market": "DSI"[i % 3], "svc_level": i % 6, "letter": i % 2 == 0,
                      "svc_code": 100 + i % 50, "svc_desc": "Expedited parcel", "tot_pcs": 1 + i % 9,
                      "tot_wgt": 0.5 + (i % 400) * 0.25, "postal": "K1A0B1", "city": "Ottawa",
                      "ctry_code": "CA"})
    table.close()
    print("python3-dbf append %d rows: %.2f s" % (ROWS, time.time() - start))
    start = time.time()
    total = 0.0
    for record in dbfread.DBF(path):
        total += record["TOT_WGT"]
    print("python3-dbfread scan %d rows: %.2f s" % (ROWS, time.time() - start))
