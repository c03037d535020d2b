#!/usr/bin/env python3
"""Prints the median of each benchmark from Google Benchmark JSON files as a short table."""
import json
import sys


def human(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.2f} us"
    return f"{ns:.0f} ns"


rows = []
for path in sys.argv[1:]:
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    for b in data.get("benchmarks", []):
        if b.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        rows.append((b["run_name"], b["real_time"] * scale))

width = max((len(r[0]) for r in rows), default=10)
print(f"{'benchmark':<{width}}  median")
for name, ns in rows:
    print(f"{name:<{width}}  {human(ns)}")
