"""Prints what dbfread reads from dBase tables, one line per field and per value.

Usage: dbfread_dump.py FOLDER TABLE...  (TABLE without ".dbf")
Lines: "F<TAB>table<TAB>name<TAB>type<TAB>length<TAB>decimals" per field, then
"V<TAB>table<TAB>row<TAB>name<TAB>value" per value, row counted from 1. Values: text as
read (CR, LF, TAB and backslash escaped), logicals T/F, dates YYYYMMDD, numbers by repr,
blanks empty.
"""
import datetime
import os
import sys

from dbfread import DBF


def canonical(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "T" if value else "F"
    if isinstance(value, datetime.date):
        return value.strftime("%Y%m%d")
    if isinstance(value, (int, float)):
        return repr(value)
    text = str(value)
    return (text.replace("\\", "\\\\").replace("\r", "\\r")
            .replace("\n", "\\n").replace("\t", "\\t"))


def main():
    folder = sys.argv[1]
    for table in sys.argv[2:]:
        dbf = DBF(os.path.join(folder, table + ".dbf"), encoding="cp1252",
                  char_decode_errors="strict")
        for f in dbf.fields:
            print("F\t%s\t%s\t%s\t%d\t%d" % (table, f.name, f.type, f.length, f.decimal_count))
        for number, record in enumerate(dbf, 1):
            for name, value in record.items():
                print("V\t%s\t%d\t%s\t%s" % (table, number, name, canonical(value)))


if __name__ == "__main__":
    main()
