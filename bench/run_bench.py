#!/usr/bin/env python3
"""Times tarvik and lumeno on large generated packets against cat and fold.

Usage: bench/run_bench.py [--runs N] [--work DIR] [--build DIR]

Builds the release preset unless --build names a build directory, generates
the three packets with make_packet, and reports medians of N runs, their
ratios to the reference commands, the peak resident memory of each run and
the system calls per message (strace -c -f) on a smaller packet.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run_timed(command, stdout_path, written=None):
    """Runs command with stdout to stdout_path; returns (seconds, peak RSS in KiB).

    `written` names the file that the command writes (tarvik's output, or
    cat's stdout): it is removed before the clock starts, so that no run
    pays for truncating the file of the run before it.

    The peak comes from /usr/bin/time: the rusage of a child forked from this
    script would count the script's own pages, which the child holds until
    its exec."""
    if written is not None and os.path.exists(written):
        os.remove(written)
    with tempfile.NamedTemporaryFile("r") as rss, open(stdout_path, "wb") as out:
        start = time.perf_counter()
        code = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss.name] + command,
                              stdout=out, stderr=subprocess.DEVNULL).returncode
        elapsed = time.perf_counter() - start
        peak = int(rss.read().split()[-1])
    if code not in (0, 9):
        sys.exit(f"{command[0]} exited with {code}")
    return elapsed, peak


def median_run(command, stdout_path, runs, written=None):
    results = [run_timed(command, stdout_path, written) for _ in range(runs)]
    return statistics.median(r[0] for r in results), max(r[1] for r in results)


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
                        "tarvik", "lumeno", "make_packet", "copy_floor"], check=True, stdout=subprocess.DEVNULL)
    tarvik = os.path.join(build, "converter", "tarvik")
    lumeno = os.path.join(build, "viewer", "lumeno")
    make_packet = os.path.join(build, "bench", "make_packet")
    copy_floor = os.path.join(build, "bench", "copy_floor")

    work = args.work or tempfile.mkdtemp(prefix="pktbench.")
    packets = {
        "a": ["mail", "256 MiB, texts of about 2 KiB"],
        "b": ["small", "1,000,000 messages of about 100 bytes"],
        "c": ["wrap", "64 MiB of long lines with runs of blanks"],
        "1m": ["mail", "1 MiB, texts of about 2 KiB", str(1 << 20)],
    }
    paths = {}
    for key, recipe in packets.items():
        paths[key] = os.path.join(work, key + ".3kt")
        if not os.path.exists(paths[key]):
            subprocess.run([make_packet, recipe[0], paths[key], "1"] + recipe[2:], check=True)
    out = os.path.join(work, "out.pkt")
    null = os.devnull

    rows = []

    def compare(label, command, reference, ref_label, target):
        # tarvik writes its packet to `out` and its progress to /dev/null; cat
        # writes the copy to `out` through its stdout.
        writes = command[0] in (tarvik, copy_floor)
        copies = reference[0] == "cat"
        # The two alternate, so that a drift of the machine's speed during
        # the runs weighs on both alike.
        ours_runs, theirs_runs = [], []
        for _ in range(args.runs):
            ours_runs.append(run_timed(command, null, out if writes else None))
            theirs_runs.append(run_timed(reference, out if copies else null,
                                         out if copies else None))
        ours = statistics.median(r[0] for r in ours_runs)
        ours_rss = max(r[1] for r in ours_runs)
        theirs = statistics.median(r[0] for r in theirs_runs)
        ratio = ours / theirs
        rows.append((label, ours, ref_label, theirs, ratio, target, ours_rss))

    compare("tarvik a", [tarvik, paths["a"], out, "testnet#2:250/20"], ["cat", paths["a"]],
            "cat", 1.5)
    compare("tarvik b", [tarvik, paths["b"], out, "testnet#2:250/20"], ["cat", paths["b"]],
            "cat", 4.0)
    # Not a target: a pread/pwrite copy of every byte and nothing else, the
    # floor under any converter that reads its input.
    compare("copy a", [copy_floor, paths["a"], out], ["cat", paths["a"]], "cat", None)
    compare("lumeno a", [lumeno, paths["a"]], ["fold", "-s", "-w", "80", paths["a"]], "fold",
            0.25)
    compare("lumeno c", [lumeno, paths["c"]], ["fold", "-s", "-w", "80", paths["c"]], "fold",
            0.25)

    print(f"packets in {work}; medians of {args.runs} runs\n")
    print(f"{'run':<10} {'seconds':>8}  {'reference':<6} {'seconds':>8}  {'ratio':>6}  "
          f"{'target':>6}  {'peak RSS':>9}")
    for label, ours, ref_label, theirs, ratio, target, rss in rows:
        if target is None:
            target_text, verdict = "-", ""
        else:
            target_text, verdict = f"{target:.2f}", "ok" if ratio <= target else "MISSED"
        print(f"{label:<10} {ours:8.3f}  {ref_label:<6} {theirs:8.3f}  {ratio:6.3f}  "
              f"{target_text:>6}  {rss:7d} KiB  {verdict}")

    _, rss_small = median_run([tarvik, paths["1m"], out, "testnet#2:250/20"], null, 1, out)
    _, rss_view_small = median_run([lumeno, paths["1m"]], null, 1)
    peaks = {row[0]: row[6] for row in rows}
    big_tarvik = peaks["tarvik a"]
    big_lumeno = peaks["lumeno a"]
    print(f"\npeak RSS, packet (a) against a 1 MiB packet: tarvik {big_tarvik} / {rss_small} KiB, "
          f"lumeno {big_lumeno} / {rss_view_small} KiB (target: within 1024 KiB)")

    messages = count_messages(lumeno, paths["1m"])
    size = os.path.getsize(paths["1m"])
    for name, command in (("tarvik", [tarvik, paths["1m"], out, "testnet#2:250/20"]),
                          ("lumeno", [lumeno, paths["1m"]])):
        per_message, reads = syscalls(command, messages, work)
        print(f"{name}: {per_message:.2f} system calls per message, {reads} reads for "
              f"{size / 32768:.0f} blocks of 32 KiB ({messages} messages, 1 MiB)")


if __name__ == "__main__":
    main()
