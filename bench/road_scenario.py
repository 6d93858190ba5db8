#!/usr/bin/python3
"""The whole cycle of one large bid, timed from the day log, beside a plain ODBC loop.

usage: bench/road_scenario.py [--shipments N] [--build DIR] [--keep] [--timeout S]

Builds the program in Release (DIR, default build/bench), makes a private MariaDB
(scripts/start-mariadb, with the BidServices rows) and a mail sink (scripts/smtp-sink), a
program folder with the sample data, the stand-in cost model and a bid of N shipments
(default 10000) written by bench/road_bid through our dBase engine, and runs the program
until the day log shows the bid's mail line. Each stage's time is taken from the day log's
stamps (its start line to its "Ok"). In the same run, on the same server, the plain ODBC
loop of bench/odbc_bench (10,000 single-row INSERTs of shipment rows in one transaction,
median of three, run before and after the cycle) gives the figure to compare with. Prints the table and the ratios.
With --keep the scenario's folder stays (its path is printed).
"""
import argparse
import datetime
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BID = "bench10k"
STAGES = ["Expanding...", "Rating...", "Move to 'Rated'...", "'Ostrel'ing...", "Post-Processing...",
          "Grouping...", "Converting to SQL...", "Sending confirmation EMail..."]
PLAIN_ROWS = 10000  # the rows of one iteration of bench/odbc_bench's plain loop
LINE = re.compile(r"^(\d\d):(\d\d):(\d\d)\.(\d{3}) (\d\d)/(\d\d)/(\d\d) - (.*)$")


def run(argv, **kw):
    subprocess.run(argv, check=True, **kw)


def set_keys(ini, *triples):
    argv = [os.path.join(ROOT, "scripts/ini-set"), ini]
    for t in triples:
        argv += list(t)
    run(argv)


def log_lines(path):
    """(time, text) of every stamped line of the day log."""
    out = []
    try:
        with open(path, "rb") as f:
            for raw in f.read().decode("latin-1").split("\r\n"):
                m = LINE.match(raw)
                if m:
                    h, mi, s, ms, d, mo, y = (int(g) for g in m.groups()[:7])
                    t = datetime.datetime(2000 + y, mo, d, h, mi, s, ms * 1000)
                    out.append((t, m.group(8)))
    except FileNotFoundError:
        pass
    return out


def stage_times(lines):
    """[(stage, seconds)] from each start line to the next "Ok" (the mail: to its sent line)."""
    times = []
    for stage in STAGES:
        start = next((i for i, (_, text) in enumerate(lines) if text == stage + " - " + BID), None)
        if start is None:
            times.append((stage, None))
            continue
        end_text = ("EMail sent... - " + BID) if stage.startswith("Sending") else "Ok"
        end = next((i for i in range(start + 1, len(lines)) if lines[i][1] == end_text), None)
        times.append((stage, None if end is None else (lines[end][0] - lines[start][0]).total_seconds()))
    return times


def plain_loop(build, odbcini, figures):
    """Seconds of bench/odbc_bench's plain loop of 10,000 INSERTs, the median of three."""
    run([os.path.join(build, "bench/odbc_bench"), "--benchmark_filter=BM_PlainODBCInserts",
         "--benchmark_repetitions=3", "--benchmark_out=" + figures, "--benchmark_out_format=json"],
        env=dict(os.environ, ODBCINI=odbcini, QT_QPA_PLATFORM="offscreen"), stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    with open(figures) as f:
        runs = json.load(f)["benchmarks"]
    return next(b for b in runs if b.get("aggregate_name") == "median")["real_time"] / 1000.0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--shipments", type=int, default=10000)
    ap.add_argument("--build", default=os.path.join(ROOT, "build/bench"))
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("--timeout", type=int, default=3600, help="seconds to wait for the mail line")
    args = ap.parse_args()

    build = os.path.abspath(args.build)
    print("scenario: Release build in %s" % build, flush=True)
    run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release", "-DCORVANTA_SANITIZE=OFF"],
        stdout=subprocess.DEVNULL)
    run(["cmake", "--build", build, "-j8", "--target", "corvanta", "make-sample-data", "road_bid", "odbc_bench"],
        stdout=subprocess.DEVNULL)
    bin_dir = os.path.join(build, "bin")

    work = tempfile.mkdtemp(prefix="corvanta-road-")
    db, mail, prog, ftp = (os.path.join(work, n) for n in ("db", "mail", "program", "ftp"))
    for d in (mail, prog, ftp, os.path.join(work, "tmp")):
        os.makedirs(d)
    sink = program = None
    try:
        out = subprocess.run([os.path.join(ROOT, "scripts/start-mariadb"), db], check=True,
                             capture_output=True, text=True).stdout
        odbcini = out.strip().splitlines()[-1].split("=", 1)[1]
        sock = os.path.join(db, "mariadbd.sock")
        seed = os.path.join(ROOT, "db/BidServices.sql")
        if os.path.exists(seed):
            with open(seed, "rb") as f:
                run(["mariadb", "--no-defaults", "--socket=" + sock, "-u", "root", "corvanta"], stdin=f)
        cred = dict(l.split("=", 1) for l in open(os.path.join(db, "credentials")).read().split())

        sink = subprocess.Popen(["/usr/bin/python3", os.path.join(ROOT, "scripts/smtp-sink"), mail],
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, start_new_session=True)
        for _ in range(100):
            if os.path.exists(os.path.join(mail, "port")):
                break
            time.sleep(0.1)
        port = open(os.path.join(mail, "port")).read().strip()

        for name in ("corvanta", "ZOVRator.so", "ot2tulix", "KivBids.Ini"):
            if os.path.exists(os.path.join(bin_dir, name)):
                shutil.copy2(os.path.join(bin_dir, name), os.path.join(prog, name))
        ini = os.path.join(prog, "KivBids.Ini")
        set_keys(ini, ("FTPDirs", "RecvDir", ftp + "/"), ("SMTP", "Host", "127.0.0.1"), ("SMTP", "Port", port),
                 ("OSTREL", "program", os.path.join(prog, "ot2tulix")))
        fd = os.open(os.path.join(prog, "RAZERUZ.ini"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(fd, "w") as f:
            f.write("[ODBC Parameters]\nDNS Name=corvanta\nUser Name=%s\nPassword=%s\n"
                    % (cred["USER"], cred["PASSWORD"]))
        run([os.path.join(build, "tools/make-sample-data"), os.path.join(prog, "Data")])
        run([os.path.join(build, "bench/road_bid"), os.path.join(work, "bid"), BID, str(args.shipments)])
        for name in os.listdir(os.path.join(work, "bid/intake")):
            shutil.copy(os.path.join(work, "bid/intake", name), ftp)

        # The plain loop runs before and after the cycle; their mean is the figure to compare with,
        # so that a change of the machine's load during the run shows in the two figures.
        plain_before = plain_loop(build, odbcini, os.path.join(work, "plain-before.json"))
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", TMPDIR=os.path.join(work, "tmp"), ODBCINI=odbcini)
        print("scenario: %d shipments through the whole cycle (%s)" % (args.shipments, work), flush=True)
        program = subprocess.Popen([os.path.join(prog, "corvanta")], env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        log = os.path.join(prog, "log", "Tessaly%d.log" % datetime.date.today().day)
        done = ("EMail sent... - " + BID, "EMail NOT sent", "NOT Converted to SQL! - " + BID)
        deadline = time.time() + args.timeout
        while time.time() < deadline and program.poll() is None:
            if any(text.startswith(done) for _, text in log_lines(log)):
                break
            time.sleep(0.5)
        program.send_signal(signal.SIGTERM)
        program.wait(timeout=600)
        lines = log_lines(log)
        shutil.copy(log, os.path.join(work, "day.log"))

        exported = subprocess.run(["mariadb", "--no-defaults", "--socket=" + sock, "-u", "root", "-N", "corvanta",
                                   "-e", "select count(*) from BidShipments"],
                                  check=True, capture_output=True, text=True).stdout.strip()

        plain_after = plain_loop(build, odbcini, os.path.join(work, "plain-after.json"))
        plain_s = (plain_before + plain_after) / 2

        times = stage_times(lines)
        start = next((t for t, text in lines if text.startswith("Moved from FTP Server to: ")), None)
        end = next((t for t, text in lines if text == "EMail sent... - " + BID), None)
        print()
        print("| stage | seconds |")
        print("|---|---:|")
        for stage, secs in times:
            print("| %s | %s |" % (stage, "failed" if secs is None else "%.2f" % secs))
        cycle = (end - start).total_seconds() if start and end else None
        print("| whole cycle (intake to mail sent) | %s |" % ("failed" if cycle is None else "%.2f" % cycle))
        print("| plain ODBC loop, %d single-row INSERTs: before, after, mean | %.2f, %.2f, %.2f |"
              % (PLAIN_ROWS, plain_before, plain_after, plain_s))
        print()
        print("shipments received %d, exported rows of BidShipments %s" % (args.shipments, exported))
        if cycle is not None:
            per_row = plain_s / PLAIN_ROWS
            print("whole cycle / plain loop of %d INSERTs (the shipments received): %.2f"
                  % (args.shipments, cycle / (per_row * args.shipments)))
            if exported.isdigit() and int(exported) > 0:
                rows = int(exported)
                print("whole cycle / plain loop of %d INSERTs (the shipments exported): %.2f (goal: within 2)"
                      % (rows, cycle / (per_row * rows)))
                sql = dict(times).get("Converting to SQL...")
                if sql is not None:
                    print("export stage / plain loop of its %d shipment INSERTs: %.2f" % (rows, sql / (per_row * rows)))
        else:
            print("the bid did not reach its mail; day log in %s" % os.path.join(work, "day.log"))
            args.keep = True
    finally:
        if program and program.poll() is None:
            program.kill()
        if sink:
            sink.send_signal(signal.SIGTERM)
            sink.wait(timeout=30)
        subprocess.run([os.path.join(ROOT, "scripts/stop-mariadb"), db])
        if args.keep:
            print("scenario: kept %s" % work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
