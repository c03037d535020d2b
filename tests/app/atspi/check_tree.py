#!/usr/bin/python3
"""Walks the running program's AT-SPI tree in one language and operates it by keyboard.

    check_tree.py LANG CATALOGUE_JSON [SHOT_DIR]

Exit status 3 when the program's window does not appear on the bus. Checks what a screen reader reads: every control that takes the focus has a name in the
language, the chips name their group and show one checked chip per group, the status dot is not
a bullet, the table is named and its cells read as text with their headers, and the focus that
AT-SPI gives a chip is reported. Exit status 0 when everything holds.
"""

import json
import subprocess
import sys
import time

import pyatspi

LANG, CATALOGUE = sys.argv[1], sys.argv[2]
SHOTS = sys.argv[3] if len(sys.argv) > 3 else ""
with open(CATALOGUE, encoding="utf-8") as f:
    T = json.load(f)["strings"]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print(f"[{LANG}] FAIL: {what}")


def states(acc):
    return acc.getState()


def walk(acc, found, depth=0):
    if depth > 60 or acc is None:
        return
    found.append(acc)
    for i in range(acc.childCount):
        try:
            walk(acc.getChildAtIndex(i), found, depth + 1)
        except Exception:  # an object gone while walking (a worker's result arrived)
            pass


def path(acc):
    parts = []
    while acc is not None and len(parts) < 8:
        parts.append(f"{acc.getRoleName()} '{acc.name}'")
        acc = acc.parent
    return " < ".join(parts)


def find_window(timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        pyatspi.clearCache()
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            for i in range(app.childCount):
                win = app.getChildAtIndex(i)
                if win is not None and win.name == "Tessaro" and win.getRole() != pyatspi.ROLE_DIALOG:
                    return win
        time.sleep(0.3)
    print(f"[{LANG}] applications seen: {[a.name for a in pyatspi.Registry.getDesktop(0) if a is not None]}")
    return None


def shot(name):
    if SHOTS:
        subprocess.run(["import", "-window", "root", f"{SHOTS}/{name}-{LANG}.png"], check=False)


def wait_for(condition, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        if condition():
            return True
        time.sleep(0.2)
    return False



window = find_window()
if window is None:
    sys.exit(3)  # the runner starts the program again

sep = T["a11y_separator"]
panels = {
    T["panel_resolution"]: ["720p", "1080p", "1440p (2K)", "4K"],
    T["panel_settings"]: [T["set_" + k] for k in ("low", "medium", "high", "ultra")],
    T["panel_upscaling"]: [T["up_" + k] for k in ("off", "quality", "balanced", "performance")],
}
defaults = {T["panel_resolution"]: "1080p", T["panel_settings"]: T["set_high"], T["panel_upscaling"]: T["up_off"]}

# The table is filled once detection has reported.
def table_filled():
    found = []
    walk(window, found)
    return any(o.getRole() == pyatspi.ROLE_TABLE and o.queryTable().nRows > 0 for o in found)


check(wait_for(table_filled), "the results table is filled")
objects = []
walk(window, objects)
by_name = {}
for o in objects:
    by_name.setdefault(o.name, []).append(o)

# Every control that takes the focus is named (a list reads as its entry).
for o in objects:
    s = states(o)
    if s.contains(pyatspi.STATE_FOCUSABLE) and s.contains(pyatspi.STATE_SHOWING):
        check(o.name.strip() != "", f"a focusable {o.getRoleName()} without a name, in {path(o)}")

# Chips: named by their group, one checked per group.
for title, labels in panels.items():
    checked = []
    for label in labels:
        matches = [o for o in by_name.get(title + sep + label, []) if o.getRole() == pyatspi.ROLE_RADIO_BUTTON]
        check(len(matches) == 1, f"chip '{title + sep + label}'")
        if matches and states(matches[0]).contains(pyatspi.STATE_CHECKED):
            checked.append(label)
    check(checked == [defaults[title]], f"group '{title}' checked {checked}")

# Cards: the "Change" buttons name their card; the card carries its title.
for card in ("card_gpu", "card_cpu"):
    name = T[card] + sep + T["btn_change"]
    check(any(o.getRole() == pyatspi.ROLE_PUSH_BUTTON for o in by_name.get(name, [])), f"button '{name}'")
check(T["card_ram"] in by_name, "the memory card's title")

# The status dot reads as the connection status, never as a bullet.
check("\u25cf" not in by_name, "an object named by the bullet")
check(T["a11y_connection"] in by_name, "the connection status indicator")


def all_objects():
    found = []
    walk(window, found)
    return found


check(wait_for(lambda: any(o.name in (T["status_online"], T["status_offline"]) for o in all_objects())),
      "the connectivity text after the first probe")

# The table: named, cells read as text with their column header as description.
# The comparison tab has a table of its own; the calculator's is the one named for its results.
tables = [o for o in objects if o.getRole() == pyatspi.ROLE_TABLE]
named = [o for o in tables if o.name == T["a11y_results_table"]]
check(len(named) == 1, f"one results table among {[o.name for o in tables]}")
table = named[0] if named else tables[0]
cells = table.queryTable()
check(cells.nColumns == 4, "four columns")
headers = [T["table_game"], T["table_genre"], T["table_fps"], T["table_tier"]]
tiers = {T["tier_" + k] for k in ("unplayable", "playable", "smooth", "high", "competitive")}
for c, header in enumerate(headers):
    cell = cells.getAccessibleAt(0, c)
    check(cell is not None and cell.name != "", f"cell 0,{c} has a name")
    check(cell is not None and cell.description == header, f"cell 0,{c} described by '{header}'")
    column_header = cells.getColumnHeader(c)
    check(column_header is not None and column_header.name == header, f"column header {c}")
check(cells.getAccessibleAt(0, 3).name in tiers, f"tier cell reads '{cells.getAccessibleAt(0, 3).name}'")

# The focus as a screen reader follows it: a chip focused through AT-SPI reports it. (Keys sent
# through the registry's XTest path were not delivered reliably under a bare Xvfb; the chips and
# the table are operated by keyboard in the gui test tst_accessibility.)
chip_1080 = by_name[T["panel_resolution"] + sep + "1080p"][0]
chip_1080.queryComponent().grabFocus()
check(wait_for(lambda: states(chip_1080).contains(pyatspi.STATE_FOCUSED), 5), "focus on the 1080p chip")
shot("focus-chip")

if failures:
    print(f"[{LANG}] {len(failures)} failure(s)")
    sys.exit(1)
print(f"[{LANG}] AT-SPI tree: {len(objects)} objects checked")
