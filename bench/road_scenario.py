#!/usr/bin/python3
"""The whole cycle of one large bid beside a replay of the very statements its export sent.

usage: bench/road_scenario.py [--shipments N] [--rounds R] [--one-cpu R1] [--build DIR]
                              [--no-build] [--json FILE] [--keep]

Builds the program in Release (DIR, default build/bench), starts a private MariaDB
(scripts/start-mariadb) and a mail sink (scripts/smtp-sink), and writes a bid of N shipments
(default 10000) through our dBase engine (bench/road_bid). A first, untimed cycle runs with
the server's general log on: the statements of the export's connection, as the server
received them, are the replay's script (the driver's own connect-time statements and the
final COMMIT left out, since the replay's driver sends those itself).

Then R rounds (default 6), each a pair in alternating order: the program's whole cycle of
the bid and bench/replay_sql, which runs the script with plain ODBC calls on one thread
(same data source, driver, character set and server, one transaction, every result row
fetched). Each run starts on a fresh database (schema and service rows). The program's
stage times come from the day log's stamps; its processor time (all threads, from
/proc/PID/stat) is sampled while it runs and read at the export's stamps. R1 further rounds
(default 3) pin the program (or the replay) and every thread of the server to one CPU.
Prints each round and the medians with their spread (lowest to highest) of cycle/replay,
export/replay and export CPU/replay CPU; --json writes them to FILE. With --stages, the
program's expansion and rating are set beside stages_bench's figures; stages_bench's expansion
and rating of as many shipments also run once after each cycle, and the ratios of those pairs
are among the paired figures. SCENARIO_WRAP in the
environment names a command to run the program under (e.g. "perf record -g -o FILE").
"""
import argparse
import datetime
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BID = "bench10k"
STAGES = ["Expanding...", "Rating...", "Move to 'Rated'...", "'Ostrel'ing...", "Post-Processing...",
          "Grouping...", "Converting to SQL...", "Sending confirmation EMail..."]
EXPORT = "Converting to SQL..."
LINE = re.compile(r"^(\d\d):(\d\d):(\d\d)\.(\d{3}) (\d\d)/(\d\d)/(\d\d) - (.*)$")
TICK = os.sysconf("SC_CLK_TCK")


def run(argv, **kw):
    return subprocess.run(argv, check=True, **kw)


def log_lines(path):
    """(epoch seconds, text) of every stamped line of the day log."""
    out = []
    try:
        with open(path, "rb") as f:
            raw = f.read().decode("latin-1")
    except FileNotFoundError:
        return out
    for line in raw.split("\r\n"):
        m = LINE.match(line)
        if m:
            h, mi, s, ms, d, mo, y = (int(g) for g in m.groups()[:7])
            t = datetime.datetime(2000 + y, mo, d, h, mi, s, ms * 1000).timestamp()
            out.append((t, m.group(8)))
    return out


def stage_spans(lines):
    """{stage: (start, end)} from each start line to the next "Ok" (the mail: to its sent line)."""
    spans = {}
    for stage in STAGES:
        start = next((i for i, (_, text) in enumerate(lines) if text == stage + " - " + BID), None)
        if start is None:
            continue
        end_text = ("EMail sent... - " + BID) if stage.startswith("Sending") else "Ok"
        end = next((i for i in range(start + 1, len(lines)) if lines[i][1] == end_text), None)
        if end is not None:
            spans[stage] = (lines[start][0], lines[end][0])
    return spans


def process_cpu(pid):
    """Processor seconds of every thread of the process so far; None when it has gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError):
        return None
    return (int(fields[11]) + int(fields[12])) / TICK


def cpu_at(samples, t):
    """The sampled processor time at moment t, interpolated."""
    before = [s for s in samples if s[0] <= t]
    after = [s for s in samples if s[0] >= t]
    if not before or not after:
        return None
    (t0, c0), (t1, c1) = before[-1], after[0]
    return c0 if t1 == t0 else c0 + (c1 - c0) * (t - t0) / (t1 - t0)


def median_spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return {"median": statistics.median(values), "low": min(values), "high": max(values), "n": len(values)}


def fmt(ms):
    if ms is None:
        return "n/a"
    return "%.2fx (%.2f-%.2f, %d rounds)" % (ms["median"], ms["low"], ms["high"], ms["n"])


class Scenario:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.build = os.path.abspath(args.build)
        self.db = os.path.join(work, "db")
        self.sock = os.path.join(self.db, "mariadbd.sock")
        self.sink = None
        self.cpu = None  # the CPU of one-CPU rounds

    def sql(self, text, database="corvanta", capture=False):
        argv = ["mariadb", "--no-defaults", "--socket=" + self.sock, "-u", "root", "-N", "-B", database, "-e", text]
        return run(argv, capture_output=True, text=True).stdout if capture else run(argv, stdout=subprocess.DEVNULL)

    def fresh_database(self):
        self.sql("DROP DATABASE IF EXISTS corvanta; CREATE DATABASE corvanta", database="mysql")
        for name in ("db/schema.sql", "db/BidServices.sql"):
            with open(os.path.join(ROOT, name), "rb") as f:
                run(["mariadb", "--no-defaults", "--socket=" + self.sock, "-u", "root", "corvanta"], stdin=f)

    def start_services(self):
        out = run([os.path.join(ROOT, "scripts/start-mariadb"), self.db], capture_output=True, text=True).stdout
        self.odbcini = out.strip().splitlines()[-1].split("=", 1)[1]
        self.cred = dict(l.split("=", 1) for l in open(os.path.join(self.db, "credentials")).read().split())
        self.server_pid = int(open(os.path.join(self.db, "mariadbd.pid")).read())
        mail = os.path.join(self.work, "mail")
        os.makedirs(mail)
        self.sink = subprocess.Popen(["/usr/bin/python3", os.path.join(ROOT, "scripts/smtp-sink"), mail],
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, start_new_session=True)
        for _ in range(100):
            if os.path.exists(os.path.join(mail, "port")):
                break
            time.sleep(0.1)
        self.smtp_port = open(os.path.join(mail, "port")).read().strip()

    def stop_services(self):
        if self.sink:
            self.sink.send_signal(signal.SIGTERM)
            self.sink.wait(timeout=30)
        subprocess.run([os.path.join(ROOT, "scripts/stop-mariadb"), self.db])

    def make_bid(self):
        self.bid = os.path.join(self.work, "bid")
        run([os.path.join(self.build, "bench/road_bid"), self.bid, BID, str(self.args.shipments)])
        self.data = os.path.join(self.work, "data")
        run([os.path.join(self.build, "tools/make-sample-data"), self.data], stdout=subprocess.DEVNULL)

    def program_folder(self, name):
        """A fresh program folder with the sample data and the bid's pairs in its FTP folder."""
        base = os.path.join(self.work, name)
        prog, ftp = os.path.join(base, "program"), os.path.join(base, "ftp")
        os.makedirs(ftp)
        os.makedirs(os.path.join(base, "tmp"))
        os.makedirs(prog)
        bin_dir = os.path.join(self.build, "bin")
        for f in ("corvanta", "ZOVRator.so", "ot2tulix", "KivBids.Ini"):
            if os.path.exists(os.path.join(bin_dir, f)):
                shutil.copy2(os.path.join(bin_dir, f), os.path.join(prog, f))
        shutil.copytree(self.data, os.path.join(prog, "Data"))
        ini = os.path.join(prog, "KivBids.Ini")
        run([os.path.join(ROOT, "scripts/ini-set"), ini, "FTPDirs", "RecvDir", ftp + "/", "SMTP", "Host", "127.0.0.1",
             "SMTP", "Port", self.smtp_port, "OSTREL", "program", os.path.join(prog, "ot2tulix")])
        fd = os.open(os.path.join(prog, "RAZERUZ.ini"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(fd, "w") as f:
            f.write("[ODBC Parameters]\nDNS Name=corvanta\nUser Name=%s\nPassword=%s\n"
                    % (self.cred["USER"], self.cred["PASSWORD"]))
        for f in os.listdir(os.path.join(self.bid, "intake")):
            shutil.copy(os.path.join(self.bid, "intake", f), ftp)
        return base, prog

    def pin_server(self, on):
        cpus = str(self.cpu) if on else "0-%d" % (os.cpu_count() - 1)
        run(["taskset", "-a", "-p", "-c", cpus, str(self.server_pid)], stdout=subprocess.DEVNULL)

    def cycle(self, name, one_cpu=False):
        """One run of the program through the bid's whole cycle: stage times and CPU samples."""
        self.fresh_database()
        base, prog = self.program_folder(name)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", TMPDIR=os.path.join(base, "tmp"), ODBCINI=self.odbcini)
        argv = os.environ.get("SCENARIO_WRAP", "").split() + [os.path.join(prog, "corvanta")]
        if one_cpu:
            argv = ["taskset", "-c", str(self.cpu)] + argv
        program = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        log = os.path.join(prog, "log", "Tessaly%d.log" % datetime.date.today().day)
        done = ("EMail sent... - " + BID, "EMail NOT sent", "NOT Converted to SQL! - " + BID)
        samples = []
        deadline = time.time() + self.args.timeout
        next_look = 0
        finished = False
        try:
            while time.time() < deadline and program.poll() is None:
                c = process_cpu(program.pid)
                if c is not None:
                    samples.append((time.time(), c))
                if time.time() >= next_look:
                    next_look = time.time() + 0.2
                    if any(text.startswith(done) for _, text in log_lines(log)):
                        finished = True
                        break
                time.sleep(0.01)
            c = process_cpu(program.pid)
            if c is not None:
                samples.append((time.time(), c))
        finally:
            program.send_signal(signal.SIGTERM)
            try:
                program.wait(timeout=600)
            except subprocess.TimeoutExpired:
                program.kill()
        lines = log_lines(log)
        shutil.copy(log, os.path.join(base, "day.log"))
        spans = stage_spans(lines)
        start = next((t for t, text in lines if text.startswith("Moved from FTP Server to: ")), None)
        end = spans.get(STAGES[-1], (None, None))[1]
        result = {"finished": finished, "stages": {s: b - a for s, (a, b) in spans.items()},
                  "cycle_s": (end - start) if start and end else None, "folder": base}
        if EXPORT in spans:
            a, b = spans[EXPORT]
            ca, cb = cpu_at(samples, a), cpu_at(samples, b)
            result["export_s"] = b - a
            result["export_cpu_s"] = cb - ca if ca is not None and cb is not None else None
        if start and end:
            ca, cb = cpu_at(samples, start), cpu_at(samples, end)
            result["cycle_cpu_s"] = cb - ca if ca is not None and cb is not None else None
        result["exported"] = self.sql("select count(*) from BidShipments", capture=True).strip()
        if not self.args.keep:
            shutil.rmtree(base, ignore_errors=True)
        return result

    def capture(self):
        """The statements of the export's connection in an untimed cycle, hex-encoded, one a line."""
        self.sql("SET GLOBAL log_output='TABLE'; SET GLOBAL general_log=0; TRUNCATE TABLE general_log; "
                 "SET GLOBAL general_log=1", database="mysql")
        first = self.cycle("capture")
        self.sql("SET GLOBAL general_log=0", database="mysql")
        if not first["finished"]:
            raise SystemExit("scenario: the capture cycle did not reach the mail; its folder: %s" % first["folder"])
        user = self.cred["USER"] + "@"
        rows = self.sql("select thread_id, command_type, hex(argument) from general_log", database="mysql",
                        capture=True).splitlines()
        threads = {r.split("\t")[0] for r in rows
                   if r.split("\t")[1] == "Connect" and bytes.fromhex(r.split("\t")[2]).decode("latin-1").startswith(user)}
        texts = [bytes.fromhex(r.split("\t")[2]) for r in rows
                 if r.split("\t")[0] in threads and r.split("\t")[1] == "Query"]
        # The driver's own statements: its set-up at connect and the COMMIT of SQLEndTran.
        while texts and texts[0][:4].upper() == b"SET ":
            texts.pop(0)
        while texts and texts[-1].strip().upper() in (b"COMMIT", b"ROLLBACK"):
            texts.pop()
        self.script = os.path.join(self.work, "statements.hex")
        with open(self.script, "w") as f:
            for t in texts:
                f.write(t.hex() + "\n")
        self.sql("TRUNCATE TABLE general_log", database="mysql")
        return len(texts), first

    def stage_bench(self):
        """stages_bench's expansion and rating of a bid of as many shipments, once: {stage: seconds}."""
        binary = os.path.join(self.build, "bench/stages_bench")
        if not os.path.exists(binary):
            return {}
        out = run([binary, "--benchmark_filter=BM_(Expand|Rate)Shipments/%d/" % self.args.shipments,
                   "--benchmark_repetitions=1", "--benchmark_format=json"],
                  env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), capture_output=True, text=True).stdout
        names = {"BM_ExpandShipments": "Expanding...", "BM_RateShipments": "Rating..."}
        result = {}
        for b in json.loads(out)["benchmarks"]:
            stage = names.get(b["name"].split("/")[0])
            if stage and b.get("time_unit") == "ms":
                result[stage] = b["real_time"] / 1000.0
        return result

    def replay(self, one_cpu=False):
        self.fresh_database()
        argv = [os.path.join(self.build, "bench/replay_sql"), "corvanta", self.cred["USER"], self.cred["PASSWORD"],
                self.script]
        if one_cpu:
            argv = ["taskset", "-c", str(self.cpu)] + argv
        out = run(argv, env=dict(os.environ, ODBCINI=self.odbcini), capture_output=True, text=True).stdout
        return json.loads(out.strip().splitlines()[-1])


def compare_stages(path, shipments, seconds, figures):
    """The program's expansion and rating beside stages_bench's on a bid of as many shipments."""
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    def bench_s(name):
        for b in runs:
            if b["name"].startswith("%s/%d" % (name, shipments)) and b.get("aggregate_name") == "median":
                return b["real_time"] / 1000.0 if b["time_unit"] == "ms" else None
        return None
    print()
    print("| stage, %d shipments | program (median) | stages_bench (median) | program / stages_bench |" % shipments)
    print("|---|---:|---:|---:|")
    figures["stages_beside_bench"] = {}
    for stage, name in (("Expanding...", "BM_ExpandShipments"), ("Rating...", "BM_RateShipments")):
        prog, bench = seconds.get(stage), bench_s(name)
        if prog and bench:
            figures["stages_beside_bench"][stage] = {"program_s": prog["median"], "bench_s": bench}
            print("| %s | %.3f | %.3f | %.2fx |" % (stage, prog["median"], bench, prog["median"] / bench))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--shipments", type=int, default=10000)
    ap.add_argument("--rounds", type=int, default=6)
    ap.add_argument("--one-cpu", type=int, default=3, help="further rounds with program and server on one CPU")
    ap.add_argument("--build", default=os.path.join(ROOT, "build/bench"))
    ap.add_argument("--no-build", action="store_true", help="use the build folder as it is")
    ap.add_argument("--json", help="write the figures to this file")
    ap.add_argument("--stages", help="stages_bench's JSON output: the program's stages are set beside it")
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("--timeout", type=int, default=3600, help="seconds to wait for one cycle's mail line")
    args = ap.parse_args()

    build = os.path.abspath(args.build)
    if not args.no_build:
        print("scenario: Release build in %s" % build, flush=True)
        run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release", "-DCORVANTA_SANITIZE=OFF"],
            stdout=subprocess.DEVNULL)
        run(["cmake", "--build", build, "-j8", "--target", "corvanta", "make-sample-data", "road_bid", "replay_sql",
             "stages_bench"],
            stdout=subprocess.DEVNULL)

    work = tempfile.mkdtemp(prefix="corvanta-road-")
    s = Scenario(args, work)
    s.cpu = max(os.sched_getaffinity(0))
    figures = {"shipments": args.shipments, "rounds": [], "one_cpu_rounds": []}
    try:
        s.start_services()
        s.make_bid()
        count, first = s.capture()
        figures["statements"] = count
        figures["exported"] = first["exported"]
        print("scenario: %d shipments, %s rows of BidShipments exported, %d statements captured (%s)"
              % (args.shipments, first["exported"], count, work), flush=True)

        def pair(i, one_cpu):
            if one_cpu:
                s.pin_server(True)
            try:
                if i % 2 == 0:
                    c = s.cycle("round%d%s" % (i, "c" if one_cpu else ""), one_cpu)
                    r = s.replay(one_cpu)
                else:
                    r = s.replay(one_cpu)
                    c = s.cycle("round%d%s" % (i, "c" if one_cpu else ""), one_cpu)
            finally:
                if one_cpu:
                    s.pin_server(False)
            # The same stages in stages_bench right after, so both meet the same load.
            b = {} if one_cpu else s.stage_bench()
            row = {"cycle": c, "replay": r, "stages_bench": b}
            ok = c["finished"] and r["committed"]
            print("round %d%s: cycle %s s, export %s s (CPU %s s), replay %.2f s (CPU %.2f s, %d statements failed)%s"
                  % (i, " on one CPU" if one_cpu else "", "%.2f" % c["cycle_s"] if c.get("cycle_s") else "failed",
                     "%.2f" % c["export_s"] if c.get("export_s") else "failed",
                     "%.2f" % c["export_cpu_s"] if c.get("export_cpu_s") else "n/a", r["run_s"], r["run_cpu_s"],
                     r["failed"], "" if ok else " (FAILED: not counted)"), flush=True)
            if not ok:
                row = {"cycle": {"stages": {}}, "replay": r, "stages_bench": {}}
            return row

        for i in range(args.rounds):
            figures["rounds"].append(pair(i, False))
        for i in range(args.one_cpu):
            figures["one_cpu_rounds"].append(pair(i, True))

        def ratios(rows, key, base="run_s"):
            return [r["cycle"].get(key) / r["replay"][base] if r["cycle"].get(key) and r["replay"][base] else None
                    for r in rows]

        rows, pinned = figures["rounds"], figures["one_cpu_rounds"]
        summary = {
            "cycle/replay": median_spread(ratios(rows, "cycle_s")),
            "export/replay": median_spread(ratios(rows, "export_s")),
            "export CPU/replay CPU": median_spread(ratios(rows, "export_cpu_s", "run_cpu_s")),
            "export/replay, one CPU": median_spread(ratios(pinned, "export_s")),
            "cycle/replay, one CPU": median_spread(ratios(pinned, "cycle_s")),
            "export CPU/replay CPU, one CPU": median_spread(ratios(pinned, "export_cpu_s", "run_cpu_s")),
        }
        seconds = {
            "replay": median_spread([r["replay"]["run_s"] for r in rows]),
            "replay CPU": median_spread([r["replay"]["run_cpu_s"] for r in rows]),
            "whole cycle": median_spread([r["cycle"].get("cycle_s") for r in rows]),
            "whole cycle CPU": median_spread([r["cycle"].get("cycle_cpu_s") for r in rows]),
            "export CPU": median_spread([r["cycle"].get("export_cpu_s") for r in rows]),
        }
        for stage in STAGES:
            seconds[stage] = median_spread([r["cycle"]["stages"].get(stage) for r in rows])
        for stage in ("Expanding...", "Rating..."):
            summary[stage + " program/stages_bench"] = median_spread(
                [r["cycle"]["stages"].get(stage) / r["stages_bench"][stage]
                 if r["cycle"]["stages"].get(stage) and r["stages_bench"].get(stage) else None for r in rows])
        figures["summary"], figures["seconds"] = summary, seconds

        print()
        print("| seconds (median, lowest-highest, of %d rounds) | |" % len(rows))
        print("|---|---:|")
        for name, ms in seconds.items():
            print("| %s | %s |" % (name, "n/a" if ms is None else "%.2f (%.2f-%.2f)" % (ms["median"], ms["low"], ms["high"])))
        print()
        print("| ratio of paired rounds (median, lowest-highest) | |")
        print("|---|---:|")
        for name, ms in summary.items():
            print("| %s | %s |" % (name, fmt(ms)))
        if args.stages:
            compare_stages(args.stages, args.shipments, seconds, figures)
        if args.json:
            with open(args.json, "w") as f:
                json.dump(figures, f, indent=1)
    finally:
        s.stop_services()
        if args.keep:
            print("scenario: kept %s" % work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
