"""Timing for bench/run: commands run in rounds that take turns, medians with their spread,
peak memory, the time a command takes to end after Ctrl+C, and a cold page cache."""
import signal
import statistics
import subprocess
import time


class Timed:
    """One command to time, with what it runs in and what must be made ready before each run."""

    def __init__(self, command, env=None, cwd=None, prepare=None):
        self.command, self.env, self.cwd, self.prepare = command, env, cwd, prepare


class Seconds(float):
    """A median time that remembers the fastest and the slowest run it was taken from."""

    def __new__(cls, runs):
        seconds = super().__new__(cls, statistics.median(runs))
        seconds.low, seconds.high = min(runs), max(runs)
        return seconds


def median_seconds(timed, runs):
    """Median wall times of the named commands over `runs` rounds after one warm-up round.
    A round runs every command once, in turn, so that a change in the machine's state while
    the benchmark runs (other load, the file system writing back) falls on all of them alike."""
    times = {name: [] for name in timed}
    for round_number in range(runs + 1):
        for name, command in timed.items():
            if command.prepare:
                command.prepare()
            start = time.perf_counter()
            subprocess.run(command.command, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=command.env, cwd=command.cwd)
            if round_number > 0:
                times[name].append(time.perf_counter() - start)
    return {name: Seconds(seconds) for name, seconds in times.items()}


def peak_mib(command, env=None, cwd=None):
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, check=True,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env,
                            cwd=cwd)
    return int(result.stderr.strip().splitlines()[-1]) / 1024


def cancel_latencies(command, env, cwd, scan_seconds, runs):
    """Seconds from SIGINT to the end of `command`, interrupted at 20 % to 80 % of its usual
    time in turn, over the rounds where the signal landed while it ran (exit code 130)."""
    latencies = []
    for round_number in range(runs):
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   env=env, cwd=cwd)
        time.sleep(scan_seconds * (0.2 + 0.6 * round_number / max(1, runs - 1)))
        start = time.perf_counter()
        process.send_signal(signal.SIGINT)
        process.wait()
        if process.returncode == 130:
            latencies.append(time.perf_counter() - start)
    return latencies


def drop_caches():
    subprocess.run(["sync"], check=True)
    with open("/proc/sys/vm/drop_caches", "w") as out:
        out.write("3\n")
