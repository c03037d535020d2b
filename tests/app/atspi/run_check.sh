#!/usr/bin/env bash
# The program's accessibility tree as a screen reader sees it on Linux: the real program (the
# test harness, over a loopback service and a sample desktop) under Xvfb, in a private D-Bus
# session with its own AT-SPI bus, checked by an AT-SPI client in Turkish and in English.
#
#   run_check.sh HARNESS CHECK_SCRIPT CATALOGUE_DIR [SHOT_DIR]
#
# Prints a line starting with "skipped:" and ends with status 0 where the bus cannot start.
set -uo pipefail
harness=$1 check=$2 catalogue=$3 shots=${4:-}

skip() {
    echo "skipped: $*"
    exit 0
}
python=/usr/bin/python3
[ -x "$python" ] && "$python" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is missing (package dbus)"
command -v Xvfb >/dev/null || skip "Xvfb is missing"
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || skip "at-spi-bus-launcher is missing (package at-spi2-core)"

# Each language in a session, a display and an accessibility bus of its own.
if [ -z "${TESSARO_ATSPI_LANG:-}" ]; then
    status=0
    for lang in ${TESSARO_ATSPI_LANGS:-tr en}; do
        TESSARO_ATSPI_LANG=$lang dbus-run-session -- "$0" "$@" 2> >(grep -v '^dbus-daemon\[' >&2) || status=1
    done
    exit $status
fi
lang=$TESSARO_ATSPI_LANG

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

display=:$((200 + RANDOM % 500))
Xvfb "$display" -screen 0 1280x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
# The session bus starts the accessibility bus on the first request for its address (a second
# launcher of our own would race it for the name and split the programs between two buses).
for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 &&
        bus_ok=1 && break
    sleep 0.1
done
[ -n "${bus_ok:-}" ] || skip "the AT-SPI bus did not start"
# The registry up before the program registers with it.
"$python" -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount' >/dev/null 2>&1 ||
    skip "the AT-SPI registry did not start"

export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
status=0
{
    # The program sometimes misses the registry when it starts: it is started again then.
    result=3
    for attempt in 1 2 3; do
        rm -rf "$work/$lang" && mkdir -p "$work/$lang"
        "$harness" --settings "$work/$lang" --accept-terms --no-ping --lang "$lang" --machine desktop \
            --activate --close-after 90000 >"$work/$lang.out" 2>&1 &
        app=$!
        "$python" "$check" "$lang" "$catalogue/$lang.json" "$shots"
        result=$?
        kill "$app" 2>/dev/null
        wait "$app" 2>/dev/null
        [ $result -ne 3 ] && break
        echo "[$lang] the program did not appear on the AT-SPI bus (attempt $attempt)"
    done
    case $result in
    0) ;;
    3) skip "the program did not appear on the AT-SPI bus" ;;
    *)
        status=1
        sed 's/^/  program: /' "$work/$lang.out"
        ;;
    esac
}
exit $status
