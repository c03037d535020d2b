"""Reference results from Python's difflib for the closest-match tests.

Reads a JSON array of cases {"searched", "candidates", "cutoff"} from stdin and writes, per case,
the matched character count and ratio of every candidate (candidate first) and the choice of
get_close_matches.
"""
import difflib
import json
import sys

out = []
for case in json.load(sys.stdin):
    searched = case["searched"]
    matches, ratios = [], []
    for candidate in case["candidates"]:
        sm = difflib.SequenceMatcher(None, candidate, searched, autojunk=False)
        matches.append(sum(block.size for block in sm.get_matching_blocks()))
        ratios.append(sm.ratio().hex())
    choice = difflib.get_close_matches(searched, case["candidates"], n=1, cutoff=case["cutoff"])
    out.append({"matches": matches, "ratios": ratios, "choice": choice[0] if choice else None})
json.dump(out, sys.stdout)
