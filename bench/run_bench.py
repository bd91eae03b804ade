#!/usr/bin/env python3
"""Times tarvik and lumeno on large generated packets against cat and fold.

Usage: bench/run_bench.py [--runs N] [--work DIR] [--build DIR]

Builds the release preset unless --build names a build directory, generates
the packets with make_packet, and runs each program alternately with its
reference, N pairs. It reports the ratio of every pair and their median,
the medians of the times (and of each program's user and system times):
tarvik and the least conversion (convert_floor) against cat and against the
copy floor, lumeno against fold, lumeno's listing of tarvik's type 2 packet
of the big input against its listing of the type 3 input, and each other
form of lumeno (-v, decoding through CP437 and from a CP866 packet,
decoding in the C locale, --json, --summary, --check of the big, tiny and
long inputs and of tarvik's type 2 packet) against its plain listing or its
decoding in C.UTF-8; the peak resident memory of each run, and of every
form on a 1 MiB and a 1 GiB packet; the instructions per message of tarvik
and of convert_floor on the tiny packet where valgrind is installed, and
the system calls per message (strace -c -f) on a 1 MiB packet where strace
is.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run_timed(command, stdout_path, written=None, env=None):
    """Runs command with stdout to stdout_path; returns (seconds, peak RSS in
    KiB, user seconds, system seconds).

    `written` names the file that the command writes (tarvik's output, or
    cat's stdout): it is removed before the clock starts, so that no run
    pays for truncating the file of the run before it.

    The peak comes from /usr/bin/time: the rusage of a child forked from this
    script would count the script's own pages, which the child holds until
    its exec. The user and system times come from wait4, in microseconds,
    which /usr/bin/time prints only to hundredths; they include its own few.
    """
    if written is not None and os.path.exists(written):
        os.remove(written)
    with tempfile.NamedTemporaryFile("r") as rss, open(stdout_path, "wb") as out:
        start = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", rss.name] + command,
                                 stdout=out, stderr=subprocess.DEVNULL, env=env)
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        peak = int(rss.read().split()[-1])
    # 9 ends a complete run; 10 a check that has findings (the packets that
    # make_packet writes have conference mail without Origin lines).
    if child.returncode not in (0, 9) and not (child.returncode == 10 and "--check" in command):
        sys.exit(f"{command[0]} exited with {child.returncode}")
    return elapsed, peak, usage.ru_utime, usage.ru_stime


def median_run(command, stdout_path, runs, written=None, env=None):
    results = [run_timed(command, stdout_path, written, env) for _ in range(runs)]
    return statistics.median(r[0] for r in results), max(r[1] for r in results)


def locale_env(name):
    """The environment with LANG set to `name` and no other locale variable."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
    env["LANG"] = name
    return env


def syscalls(command, messages, work):
    """System calls per message and reads per 32 KiB of input, by strace -c -f."""
    summary = os.path.join(work, "strace.txt")
    with open(os.devnull, "wb") as null:
        subprocess.run(["strace", "-c", "-f", "-o", summary] + command, stdout=null,
                       stderr=subprocess.DEVNULL, check=False)
    total = reads = 0
    with open(summary) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 5 and fields[-1] == "total":
                total = int(fields[3])
            elif len(fields) >= 5 and fields[-1] in ("read", "pread64"):
                reads += int(fields[3])
    return total / messages, reads


def instructions(command, work, env=None):
    """The instructions that a whole run executes, by valgrind's callgrind."""
    out = os.path.join(work, "callgrind.out")
    with open(os.devnull, "wb") as null:
        result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out]
                                + command, stdout=null, stderr=subprocess.PIPE, check=False,
                                env=env)
    match = re.search(rb"Collected : (\d+)", result.stderr)
    return int(match.group(1)) if match else None


def count_messages(lumeno, packet):
    out = subprocess.run([lumeno, packet], stdout=subprocess.PIPE, check=False).stdout
    match = re.search(rb'"Processed" (\d+) msgs', out)
    return int(match.group(1))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work", default=None, help="where the packets go (default: a temp dir)")
    parser.add_argument("--build", default=None, help="an existing release build directory")
    args = parser.parse_args()

    build = args.build
    if build is None:
        build = os.path.join(ROOT, "build", "default")
        subprocess.run(["cmake", "--preset", "default"], cwd=ROOT, check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build, "-j", str(os.cpu_count() or 2), "--target",
                        "tarvik", "lumeno", "make_packet", "copy_floor", "convert_floor"], check=True,
                       stdout=subprocess.DEVNULL)
    tarvik = os.path.join(build, "converter", "tarvik")
    lumeno = os.path.join(build, "viewer", "lumeno")
    make_packet = os.path.join(build, "bench", "make_packet")
    copy_floor = os.path.join(build, "bench", "copy_floor")
    convert_floor = os.path.join(build, "bench", "convert_floor")

    work = args.work or tempfile.mkdtemp(prefix="pktbench.")
    os.makedirs(work, exist_ok=True)
    packets = {
        "big": ["mail", "64 MiB, texts of about 2 KiB", str(64 << 20)],
        "tiny": ["small", "250,000 messages of about 100 bytes", "250000"],
        "long": ["wrap", "64 MiB of long lines with runs of blanks"],
        "cp866": ["cp866", "16 MiB of CP866 conference mail under CHRS CP866 2", str(16 << 20)],
        "1m": ["mail", "1 MiB, texts of about 2 KiB", str(1 << 20)],
        "1g": ["mail", "1 GiB, texts of about 2 KiB", str(1 << 30)],
        "1m866": ["cp866", "1 MiB of CP866 conference mail", str(1 << 20)],
        "1g866": ["cp866", "1 GiB of CP866 conference mail", str(1 << 30)],
        "20k": ["small", "20,000 messages of about 100 bytes", "20000"],
    }
    paths = {}
    for key, recipe in packets.items():
        paths[key] = os.path.join(work, key + ".3kt")
        if not os.path.exists(paths[key]):
            subprocess.run([make_packet, recipe[0], paths[key], "1"] + recipe[2:], check=True)
    out = os.path.join(work, "out.pkt")
    null = os.devnull
    address = "testnet#2:250/20"
    # tarvik's type 2 packet of the big one, which lumeno lists against the
    # type 3 packet itself.
    paths["big2"] = os.path.join(work, "big.pkt")
    if not os.path.exists(paths["big2"]):
        converted = subprocess.run([tarvik, paths["big"], paths["big2"], address],
                                   stdout=subprocess.DEVNULL, check=False)
        if converted.returncode != 9:
            sys.exit(f"tarvik exited with {converted.returncode}")
    # What a terminal's locale is: the decoded forms run in it unless a row
    # names another.
    utf8 = locale_env("C.UTF-8")
    c_locale = locale_env("C")

    rows = []

    def compare(label, command, reference, ref_label, target, env=utf8, ref_env=None):
        # tarvik writes its packet to `out` and its progress to /dev/null; cat
        # writes the copy to `out` through its stdout.
        writes = command[0] in (tarvik, copy_floor, convert_floor)
        copies = reference[0] == "cat"
        ref_writes = reference[0] in (tarvik, copy_floor, convert_floor)
        # The two alternate, so that a drift of the machine's speed during
        # the runs weighs on both alike; each pair gives one ratio.
        ours_runs, theirs_runs = [], []
        for _ in range(args.runs):
            ours_runs.append(run_timed(command, null, out if writes else None, env))
            theirs_runs.append(run_timed(reference, out if copies else null,
                                         out if copies or ref_writes else None,
                                         ref_env if ref_env is not None else env))
        ratios = [o[0] / t[0] for o, t in zip(ours_runs, theirs_runs)]
        rows.append({
            "label": label, "ref": ref_label, "target": target,
            "ours": statistics.median(r[0] for r in ours_runs),
            "theirs": statistics.median(r[0] for r in theirs_runs),
            "ratio": statistics.median(ratios), "ratios": ratios,
            "rss": max(r[1] for r in ours_runs),
            "user": statistics.median(r[2] for r in ours_runs),
            "sys": statistics.median(r[3] for r in ours_runs),
        })

    compare("tarvik tiny", [tarvik, paths["tiny"], out, address], ["cat", paths["tiny"]], "cat",
            2.3)
    compare("tarvik big", [tarvik, paths["big"], out, address], ["cat", paths["big"]], "cat", 1.3)
    compare("tarvik big/f", [tarvik, paths["big"], out, address],
            [copy_floor, paths["big"], out], "floor", 1.25)
    # Not targets: a read/write copy of every byte through a buffer of
    # tarvik's flush size and nothing else, the floor under any converter
    # that reads its input and writes as much.
    compare("copy tiny", [copy_floor, paths["tiny"], out], ["cat", paths["tiny"]], "cat", None)
    compare("copy big", [copy_floor, paths["big"], out], ["cat", paths["big"]], "cat", None)
    # Not targets either: the least conversion that writes tarvik's packet of
    # these packets, beside tarvik's rows.
    compare("floor tiny", [convert_floor, paths["tiny"], out, address], ["cat", paths["tiny"]],
            "cat", None)
    compare("floor big", [convert_floor, paths["big"], out, address], ["cat", paths["big"]],
            "cat", None)
    compare("floor big/f", [convert_floor, paths["big"], out, address],
            [copy_floor, paths["big"], out], "floor", None)
    compare("lumeno big", [lumeno, paths["big"]], ["fold", "-s", "-w", "80", paths["big"]], "fold",
            0.25)
    compare("lumeno long", [lumeno, paths["long"]], ["fold", "-s", "-w", "80", paths["long"]],
            "fold", 0.15)
    # The type 2 listing of the same messages against the type 3 listing.
    compare("lumeno big2", [lumeno, paths["big2"]], [lumeno, paths["big"]], "type 3", 1.15)
    # The forms a terminal shows, and the JSON lines and the summary, each
    # against the plain listing of the same packet.
    compare("-v big", [lumeno, "-v", paths["big"]], [lumeno, paths["big"]], "list", 1.2)
    compare("-v tiny", [lumeno, "-v", paths["tiny"]], [lumeno, paths["tiny"]], "list", 1.2)
    compare("437 big", [lumeno, "--decode", "--charset=CP437", paths["big"]],
            [lumeno, paths["big"]], "list", 1.5)
    compare("-v -d 866", [lumeno, "-v", "--decode", paths["cp866"]], [lumeno, paths["cp866"]],
            "list", 2.5)
    # Decoding into the C locale's ASCII against decoding into UTF-8.
    compare("-d 866 C", [lumeno, "--decode", paths["cp866"]], [lumeno, "--decode", paths["cp866"]],
            "UTF-8", 3.0, env=c_locale, ref_env=utf8)
    compare("json big", [lumeno, "--json", paths["big"]], [lumeno, paths["big"]], "list", 1.6)
    compare("json tiny", [lumeno, "--json", paths["tiny"]], [lumeno, paths["tiny"]], "list", 2.0)
    compare("json 866", [lumeno, "--json", paths["cp866"]], [lumeno, paths["cp866"]], "list", 3.0)
    compare("sum big", [lumeno, "--summary", paths["big"]], [lumeno, paths["big"]], "list", 2.0)
    # --check against the listing of the same packet, at most its time: the
    # type 3 packets and tarvik's type 2 one.
    for key in ("big", "tiny", "long", "big2"):
        compare("check " + key, [lumeno, "--check", paths[key]], [lumeno, paths[key]], "list",
                1.0)

    print(f"packets in {work}; {args.runs} pairs of runs, each program alternating with its "
          f"reference\n")
    print(f"{'run':<12} {'seconds':>8}  {'reference':<6} {'seconds':>8}  {'ratio':>6}  "
          f"{'target':>6}  {'peak RSS':>9}  {'user':>6} {'sys':>6}")
    for row in rows:
        target = row["target"]
        if target is None:
            target_text, verdict = "-", ""
        else:
            target_text, verdict = f"{target:.2f}", "ok" if row["ratio"] <= target else "MISSED"
        print(f"{row['label']:<12} {row['ours']:8.3f}  {row['ref']:<6} {row['theirs']:8.3f}  "
              f"{row['ratio']:6.3f}  {target_text:>6}  {row['rss']:7d} KiB  {row['user']:6.3f} "
              f"{row['sys']:6.3f}  {verdict}")
    print("\nratio of each pair, in the order run:")
    for row in rows:
        print(f"{row['label']:<12} " + " ".join(f"{r:.3f}" for r in row["ratios"]))

    # Peak memory of every form on a packet of 1 MiB and one of 1 GiB, the
    # most of three runs each: one run's peak moves by some 200 KiB.
    forms = [
        ("tarvik", lambda size: [tarvik, paths[size], out, address], "", utf8),
        ("lumeno", lambda size: [lumeno, paths[size]], "", utf8),
        ("lumeno -v", lambda size: [lumeno, "-v", paths[size]], "", utf8),
        ("lumeno --decode CP437",
         lambda size: [lumeno, "--decode", "--charset=CP437", paths[size]], "", utf8),
        ("lumeno -v --decode", lambda size: [lumeno, "-v", "--decode", paths[size]], "866", utf8),
        ("lumeno --decode, C", lambda size: [lumeno, "--decode", paths[size]], "866", c_locale),
        ("lumeno --summary", lambda size: [lumeno, "--summary", paths[size]], "", utf8),
        ("lumeno --json", lambda size: [lumeno, "--json", paths[size]], "", utf8),
        ("lumeno --json CP866", lambda size: [lumeno, "--json", paths[size]], "866", utf8),
    ]
    print()
    for name, command, kind, env in forms:
        peaks = []
        for size in ("1m" + kind, "1g" + kind):
            writes = command(size)[0] == tarvik
            _, peak = median_run(command(size), null, 3, out if writes else None, env)
            peaks.append(peak)
        verdict = "ok" if peaks[1] - peaks[0] <= 256 else "MISSED"
        print(f"peak RSS of {name}, 1 MiB against 1 GiB packet: {peaks[0]} / {peaks[1]} KiB "
              f"(target: within 256 KiB) {verdict}")

    if shutil.which("valgrind"):
        messages = count_messages(lumeno, paths["20k"])
        total = instructions([tarvik, paths["20k"], out, address], work)
        if total is not None:
            per_message = total / messages
            verdict = "ok" if per_message <= 1450 else "MISSED"
            print(f"tarvik: {per_message:.0f} instructions per message on tiny messages "
                  f"(callgrind, {messages} messages, the whole run; target 1450) {verdict}")
        total = instructions([convert_floor, paths["20k"], out, address], work)
        if total is not None:
            print(f"convert_floor: {total / messages:.0f} instructions per message on tiny "
                  f"messages (callgrind, the whole run; the least conversion, no target)")

    if shutil.which("strace"):
        messages = count_messages(lumeno, paths["1m"])
        size = os.path.getsize(paths["1m"])
        for name, command in (("tarvik", [tarvik, paths["1m"], out, address]),
                              ("lumeno", [lumeno, paths["1m"]])):
            per_message, reads = syscalls(command, messages, work)
            print(f"{name}: {per_message:.2f} system calls per message, {reads} reads for "
                  f"{size / 32768:.0f} blocks of 32 KiB ({messages} messages, 1 MiB)")


if __name__ == "__main__":
    main()
