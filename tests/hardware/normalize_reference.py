"""The five normalisation steps, each as a plain regular-expression replacement, as a reference
for the single-pass implementation. Reads a JSON array of names from stdin, writes their keys."""
import json
import re
import sys

NOISE_WORDS = ["NVIDIA", "GEFORCE", "AMD", "RADEON", "INTEL", "GRAPHICS", "PROCESSOR", "CPU", "ARC",
               "SERIES", "WITH", "LAPTOP", "MOBILE", "MAXQ", "CORE"]


def normalize(name):
    text = name.upper()
    for mark in ("(R)", "(TM)", "(C)"):
        text = text.replace(mark, "")
    text = re.sub(r"\d+(\.\d+)?\s*GHZ", "", text)
    for word in NOISE_WORDS:
        text = re.sub(r"(?<!\w)" + word + r"(?!\w)", "", text)
    return re.sub(r"[^A-Z0-9]", "", text)


json.dump([normalize(name) for name in json.load(sys.stdin)], sys.stdout)
