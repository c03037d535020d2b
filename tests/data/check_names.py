#!/usr/bin/env python3
"""Sanity tool for the shipped databases.

Re-implements, in a few lines, how the program reduces hardware names to keys and picks a
record (normalisation, longest containment, fuzzy fallback), and how it recognises a game from
an executable's path (alias table, containment, fuzzy step). It runs the raw-name and path
tables of this folder against data/*.json and prints every row that lands elsewhere.

The C++ matching code is the authority; this script exists so that names can be checked while
the data is edited. Usage: tests/data/check_names.py [--verbose]
"""
import difflib
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "data")

NOISE_WORDS = ["NVIDIA", "GEFORCE", "AMD", "RADEON", "INTEL", "GRAPHICS", "PROCESSOR", "CPU", "ARC",
               "SERIES", "WITH", "LAPTOP", "MOBILE", "MAXQ", "CORE"]


def normalize(name):
    s = name.upper()
    for mark in ("(R)", "(TM)", "(C)"):
        s = s.replace(mark, "")
    s = re.sub(r"\d+(?:\.\d+)?\s*GHZ", "", s)
    for word in NOISE_WORDS:
        s = re.sub(r"(?<!\w)" + word + r"(?!\w)", "", s)
    return re.sub(r"[^A-Z0-9]", "", s)


def closest(word, candidates, cutoff):
    found = difflib.get_close_matches(word, candidates, n=1, cutoff=cutoff)
    return found[0] if found else None


def match_hardware(raw, records):
    if not raw:
        return None
    key = normalize(raw)
    if not key:
        return None
    best, best_len = None, 0
    for r in records:
        k = normalize(r["name"])
        if k and k in key and len(k) > best_len:
            best, best_len = r, len(k)
    if best:
        return best
    by_key = {}
    for r in records:
        by_key[normalize(r["name"])] = r
    found = closest(key, list(by_key), 0.72)
    return by_key[found] if found is not None else None


GENERIC_FOLDERS = {"program files", "program files (x86)", "app", "bin", "x64", "x86", "data", "game",
                   "live", "build", "games", "win32", "win64", "client", "common", "engine", "output",
                   "retail", "server", "content", "release", "binaries", "shipping", "steamapps"}

ALIASES_BY_ID = """
cs2: cs2 csgo | valorant: valorant | gta5: gta5 gtav | gta4: gta4 gtaiv | gta-sa-de: gtasa
cyberpunk2077: cp2077 cyberpunk | rdr2: rdr2 | elden-ring: eldenring | r6-siege: r6 siege rainbow6
apex-legends: apex apexlegends | pubg: pubg | dota2: dota2 | lol: lol leagueoflegends
overwatch2: overwatch overwatch2 | forza-horizon-5: forza fh5 | bg3: bg3 baldursgate3
starfield: starfield | hogwarts-legacy: hogwartslegacy | alan-wake-2: alanwake2
helldivers2: helldivers2 | god-of-war: godofwar | spiderman: spiderman | rust: rust
palworld: palworld | the-finals: thefinals | black-myth-wukong: wukong blackmythwukong
ac-valhalla: acvalhalla valhalla | ac-origins: acorigins | ac-odyssey: acodyssey
ac-mirage: acmirage | cod-mw2: mw2 | cod-mw3: mw3 | cod-bo6: bo6 | cod-cold-war: coldwar
battlefield-2042: bf2042 | battlefield-5: bfv | battlefield-1: bf1
ghost-of-tsushima: tsushima ghostoftsushima | horizon-forbidden-west: hfw | horizon-zero-dawn: hzd
god-of-war-ragnarok: gowr godofwarragnarok | sekiro: sekiro | dark-souls-3: ds3 darksouls3
lies-of-p: liesofp | remnant-2: remnant2 | dragons-dogma-2: dd2 dragonsdogma2 | kingdom-come-2: kcd2
diablo-4: diablo4 | poe-2: poe2 | mh-world: mhw monsterhunterworld
mh-wilds: mhwilds monsterhunterwilds | re4-remake: re4 residentevil4 | re-village: revillage
silent-hill-2-remake: sh2 silenthill2 | metro-exodus: metroexodus | far-cry-6: farcry6
far-cry-5: farcry5 | halo-infinite: halo haloinfinite | destiny-2: destiny2
tarkov: tarkov eft escapefromtarkov | marvel-rivals: marvelrivals | sea-of-thieves: sot seaofthieves
arma-3: arma3 | hell-let-loose: hll hellletloose | wot: wot worldoftanks | wows: wows worldofwarships
division-2: division2 | titanfall-2: titanfall2 | wow: wow worldofwarcraft | ffxiv: ffxiv finalfantasy14
genshin: genshin genshinimpact | wuwa: wuwa wutheringwaves | civ-6: civ6 civilization6
aoe-4: aoe4 ageofempires4 | total-war-warhammer-3: twwh3 warhammer3 | xcom-2: xcom2
frostpunk: frostpunk | cities-skylines-2: csl2 citiesskylines2 | stellaris: stellaris | fc-25: fc25
f1-24: f124 | dirt-rally-2: dr2 dirtrally2 | nba-2k24: nba2k24 | wwe-2k24: wwe2k24
madden-24: madden24 | terraria: terraria | stardew-valley: stardewvalley sdv | nms: nms nomanssky
conan-exiles: conanexiles | valheim: valheim | ark-ascended: arkascended
seven-days-to-die: sdtd 7dtd | dayz: dayz | sf6: sf6 streetfighter6 | tekken-8: tekken8
mk1: mk1 mortalkombat1
"""
ALIASES = {}
for group in ALIASES_BY_ID.replace("\n", " | ").split("|"):
    if group.strip():
        gid, keys = group.split(":")
        for k in keys.split():
            ALIASES[k] = gid.strip()
ALIAS_IDS = sorted(set(ALIASES.values()))


def alias_key(text):
    return re.sub(r"[^a-z0-9]", "", text.lower())


def game_key(text):
    return re.sub(r"[^A-Za-z0-9]", "", text).upper()


def match_game_from_path(path, games):
    by_id = {g["id"]: g for g in games}
    rest = re.sub(r"^(?:[A-Za-z]:|[\\/]{2}[^\\/]+[\\/][^\\/]+)", "", path)
    parts = [p for p in re.split(r"[\\/]", rest)]
    name = parts[-1] if parts else ""
    dot = name.rfind(".")
    base = name[:dot] if dot > 0 and name[:dot].strip(".") else name
    folder = [p for p in parts[:-1] if p]
    parent = folder[-1] if folder else ""
    clues = [base]
    if parent and parent.strip().lower() not in GENERIC_FOLDERS:
        clues.append(parent)
    for c in clues:
        gid = ALIASES.get(alias_key(c))
        if gid and gid in by_id:
            return by_id[gid]
    best, best_score = None, 0
    for g in games:
        gk = game_key(g["name"])
        if len(gk) < 5:
            continue
        for c in clues:
            ck = game_key(c)
            if len(ck) < 5:
                continue
            if (gk in ck or ck in gk) and len(gk) > best_score:
                best, best_score = g, len(gk)
    if best:
        return best
    bk = game_key(base)
    if len(bk) >= 5:
        found = closest(bk, [game_key(g["name"]) for g in games], 0.72)
        if found is not None:
            return next(g for g in games if game_key(g["name"]) == found)
    return None


def read_table(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f if l.strip()]
    return [l.split("\t") for l in lines[1:]]


def load(name):
    with open(os.path.join(DATA, name), encoding="utf-8") as f:
        return json.load(f)


def main():
    verbose = "--verbose" in sys.argv
    gpus, cpus, games = load("gpus.json"), load("cpus.json"), load("games.json")
    failures = 0
    for table, records in (("raw_gpu_names.tsv", gpus), ("raw_cpu_names.tsv", cpus)):
        for row in read_table(table):
            raw, expected = row[0], row[1]
            got = match_hardware(raw, records)
            got_id = got["id"] if got else ""
            if got_id != expected:
                failures += 1
                print(f"{table}: {raw!r} -> {got_id or '(none)'}, expected {expected or '(none)'}")
            elif verbose:
                print(f"ok {raw!r} -> {got_id or '(none)'} [{normalize(raw)}]")
    for row in read_table("game_paths.tsv"):
        path, expected = row[0], row[1]
        got = match_game_from_path(path, games)
        got_id = got["id"] if got else ""
        if got_id != expected:
            failures += 1
            print(f"game_paths.tsv: {path!r} -> {got_id or '(none)'}, expected {expected or '(none)'}")
        elif verbose:
            print(f"ok {path!r} -> {got_id}")
    # Every record must be reachable from its own name, and keys must differ between records.
    for label, records in (("gpu", gpus), ("cpu", cpus)):
        seen = {}
        for r in records:
            k = normalize(r["name"])
            if not k:
                failures += 1
                print(f"{label} {r['id']}: name {r['name']!r} normalises to nothing")
            if k in seen:
                failures += 1
                print(f"{label} {r['id']}: key {k} already used by {seen[k]}")
            seen[k] = r["id"]
            got = match_hardware(r["name"], records)
            if got is not r:
                failures += 1
                print(f"{label} {r['id']}: its own name matches {got['id'] if got else '(none)'}")
    for g in games:
        got = match_game_from_path("C:/Games/" + g["name"].replace(":", "") + "/x.exe", games)
        if verbose and got is not g:
            print(f"note: a folder named {g['name']!r} gives {got['id'] if got else '(none)'}")
    missing = [i for i in ALIAS_IDS if i not in {g["id"] for g in games}]
    if missing:
        failures += 1
        print("alias ids missing from games.json:", ", ".join(missing))
    print(f"{len(gpus)} GPUs, {len(cpus)} CPUs, {len(games)} games; {len(ALIASES)} alias keys for "
          f"{len(ALIAS_IDS)} ids; {failures} problem(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
