#!/usr/bin/env bash
# The Windows program's online runs, started by windows_program.sh inside a network namespace with
# loopback only and under Xvfb: the service (wine_service.py) on the host side of that namespace,
# the program and the harness under Wine as its clients. Each scene prints "ok: ..." or
# "FAILED: ...", and the figures as "figure: ..."; the exit status is 1 when a scene failed.
#
# From the environment: WINE, WINESERVER, WATCH (window_watch.exe), BIN (the staged program's
# folder, with the harness beside the program), SERVICE (wine_service.py), PKI (make_service_pki.sh's
# folder), FILES (the installers served), INSTALLERS (the program's installer folder, host path),
# OUT (pictures, logs, reports), PORT (the service's port, which the program's build names),
# PYTHON (the interpreter of the service).
set -u
fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; fail=1; fi; }
figure() { echo "figure: $*"; }
ms() { date +%s%3N; }
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# serve <certificate name> [service options]: the service in the background, once it listens.
service=
serve() {
    local cert=$1
    shift
    : >"$OUT/service.log"
    "$PYTHON" -u "$SERVICE" --port "$PORT" --cert "$PKI/$cert.chain.pem" --key "$PKI/$cert.key" \
        --log "$OUT/service.log" --files "$FILES" "$@" >"$OUT/service.out" 2>&1 &
    service=$!
    for _ in $(seq 100); do
        grep -q listening "$OUT/service.out" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "FAILED: the service did not start: $(cat "$OUT/service.out")"
    fail=1
}
# unserve <scene>: stops the service and keeps its log as service-<scene>.log.
unserve() {
    [ -n "$service" ] && kill "$service" 2>/dev/null && wait "$service" 2>/dev/null
    service=
    cp "$OUT/service.log" "$OUT/service-$1.log"
}
requests() { grep -c "\"path\": \"$1\"" "$OUT/service.log" || true; }

reset() { "$WINE" reg delete 'HKCU\Software\Tessaro' /f >/dev/null 2>&1 || true; }

# harness <name> <options...>: the harness with the build's service, until it ends; its report in
# $OUT/<name>.txt, its status in $status, its run time in $run_ms.
harness() {
    local name=$1
    shift
    reset
    rm -f "$OUT/$name.txt"
    local start
    start=$(ms)
    status=0
    "$WINE" "$BIN/tessaro_harness.exe" --settings "$(winpath "$OUT")" --accept-terms --build-service \
        --report "$(winpath "$OUT/$name.txt")" "$@" >/dev/null 2>&1 || status=$?
    local ended
    ended=$(ms)
    run_ms=$((ended - start))
    # From the end of the event loop to the process gone.
    local quit
    quit=$(report quit_epoch_ms "$name")
    exit_ms=$((ended - ${quit:-$ended}))
}
report() { sed -n "s/^$1=//p" "$OUT/$2.txt" 2>/dev/null | tr -d '\r'; }


# --- the program itself: online header, usage ping at start, the dark frame asked for -----------
reset
"$WINE" reg add 'HKCU\Software\Tessaro\DesktopApp' /v eula_accepted_v2 /d true /f >/dev/null
serve server --latest 1.2.0 --download-url "https://127.0.0.1:$PORT/tr/indir/1.2.0"
start=$(ms)
WINEDEBUG=fixme+dwmapi "$WINE" "$BIN/tessaro.exe" 2>"$OUT/program.err" &
program=$!
found=0
"$WINE" "$WATCH" 90 main >/dev/null && found=1
sleep 6
import -window root "$OUT/program-online.png" 2>/dev/null
closed=$(ms)
"$WINE" "$WATCH" 5 main close >/dev/null
status=0
wait $program || status=$?
figure "the program's exit after its window was closed: $(($(ms) - closed)) ms"
check "the program's main window is shown with the service online" '[ $found -eq 1 ]'
check "the program ends with status 0 when its window is closed" '[ $status -eq 0 ]'
check "the usage ping reached the service once at start" '[ "$(requests /api/app-ping)" = 1 ]'
ping=$(grep '/api/app-ping' "$OUT/service.log" | python3 -c 'import json,sys; print(json.loads(sys.stdin.readline())["body"])')
check "the ping's body is the designed one: $ping" \
    'echo "$ping" | grep -Eq "^\{\"app_version\":\"1\.0\.0\",\"os\":\"Windows\",\"os_version\":\"10\",\"install_id\":\"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\"\}$"'
check "the probe or the update check asked the service" '[ "$(requests /api/app-version)" -ge 1 ]'
# Wine's window manager takes the dark frame request and reports it once per process.
check "the dark frame was asked for (immersive dark mode, attribute 20)" \
    'grep -q "DwmSetWindowAttribute ([0-9A-Fa-fx]*, 14," "$OUT/program.err"'
unserve program

# --- the harness: update check, contact form, downloads -----------------------------------------
serve server --latest 1.2.0 --download-url "https://127.0.0.1:$PORT/tr/indir/1.2.0" --slow dxwebsetup.exe
rm -rf "${INSTALLERS:?}"/*
# Each download lies in a folder of its own (<file>-<8 letters and digits>) inside the installer folder.
in_own_folder() { ls -d "$INSTALLERS/$1"-????????/"${2:-$1}" 2>/dev/null | head -n1; }
harness online --install 0,1,2,3 --contact "Ada Lovelace|ada@example.com|  Merhaba,
Tessaro works.  " --snap 1500 0 "$(winpath "$OUT/download-progress.png")" \
    --snap 9000 5 "$(winpath "$OUT/updates.png")" --snap 10000 3 "$(winpath "$OUT/contact.png")" \
    --snap 19000 0 "$(winpath "$OUT/downloads-done.png")" --close-after 20000
online_ms=$(report online_ms online)
figure "time to online (process start to a green header): $online_ms ms; window shown after $(report shown_ms online) ms"
check "the header turned online" '[ "$(report online_at_end online)" = true ] && [ "${online_ms:--1}" -ge 0 ]'
check "the Updates tab shows 1.2.0: $(report update_status online)" 'report update_status online | grep -q "^Yeni bir sürüm mevcut: .*1\.2\.0$"'
check "the Updates tab links the offered address" 'report update_link online | grep -q "https://127.0.0.1:$PORT/tr/indir/1.2.0"'
contact=$(grep '/api/contact' "$OUT/service.log" | python3 -c 'import json,sys; print(json.loads(sys.stdin.readline())["body"])')
check "the contact message reached the service with the designed body: $contact" \
    '[ "$contact" = "{\"name\":\"Ada Lovelace\",\"email\":\"ada@example.com\",\"message\":\"Merhaba,\nTessaro works.\",\"lang\":\"tr\",\"website\":\"\"}" ]'
check "the contact tab shows the answer" '[ "$(report contact_feedback online)" = "Mesajın bize ulaştı, teşekkürler! En kısa sürede dönüş yapacağız." ]'
check "the signed installer was started from a folder of its own in the installer folder and left its note" \
    '[ -n "$(in_own_folder vc_redist.x64.exe vc_redist.x64.exe.ran)" ]'
check "its row shows the plain name again" '[ "$(report row0 online)" = "Microsoft Visual C++ Redistributable (x64)" ]'
check "the tampered installer was not started" '[ -z "$(in_own_folder vc_redist.x86.exe vc_redist.x86.exe.ran)" ] && [ -n "$(in_own_folder vc_redist.x86.exe)" ]'
check "its row shows the error" '[ "$(report row1 online)" = "Microsoft Visual C++ Redistributable (x86) — hata, tekrar dene" ]'
check "the large signed installer was started too" '[ -n "$(in_own_folder windowsdesktop-runtime-win-x64.exe windowsdesktop-runtime-win-x64.exe.ran)" ]'
big=$(grep 'windowsdesktop' "$OUT/service.log" | python3 -c 'import json,sys; e=json.loads(sys.stdin.readline()); print(e["bytes"], e["seconds"])')
read -r bytes seconds <<<"$big"
figure "download throughput under Wine: $bytes bytes in $seconds s, $(python3 -c "print(round($bytes/1e6/max($seconds,0.001),1))") MB/s"
unserve online

# --- the usage ping switched off ------------------------------------------------------------------
serve server
harness noping --no-ping --quit-when-shown
check "with the ping switched off nothing is sent at start" '[ "$(requests /api/app-ping)" = 0 ] && [ $status -eq 0 ]'
unserve noping

# --- the service stopped: offline -----------------------------------------------------------------
harness offline --close-after 7000 --snap 6000 5 "$(winpath "$OUT/offline.png")"
baseline=$(report shown_ms offline)
baseline=${baseline:-10000}
figure "start without a service: window shown after $baseline ms (process start to window), the process gone $exit_ms ms after the window closed"
check "without the service the header stays offline and the update check says so" \
    '[ "$(report online_at_end offline)" = false ] && [ "$(report update_status offline)" = "Güncelleme kontrol edilemedi (internet yok ya da sunucuya ulaşılamadı)." ]'

# --- Schannel's certificate errors ------------------------------------------------------------------
for cert in expired wronghost unknown; do
    serve "$cert"
    harness "$cert" --contact "Ada|ada@example.com|Merhaba" --close-after 9000 --snap 8000 5 "$(winpath "$OUT/$cert.png")"
    figure "$cert certificate: window shown after $(report shown_ms "$cert") ms, the process gone $exit_ms ms after the window closed"
    check "$cert certificate: offline, the update check failed, the contact form says it could not connect, no request answered" \
        '[ "$(report online_at_end "$cert")" = false ] &&
         [ "$(report update_status "$cert")" = "Güncelleme kontrol edilemedi (internet yok ya da sunucuya ulaşılamadı)." ] &&
         [ "$(report contact_feedback "$cert")" = "İnternete bağlanılamadı. Bağlantını kontrol edip tekrar dene." ] &&
         [ "$(grep -c "\"path\"" "$OUT/service.log")" = 0 ] &&
         grep -Eq "handshake_failed|connection" "$OUT/service.log" && [ $status -eq 0 ]'
    unserve "$cert"
done

# --- a trickling and a stalling service ----------------------------------------------------------------
for behaviour in trickle stall; do
    serve server --behaviour "$behaviour"
    harness "$behaviour" --close-after 1000
    shown=$(report shown_ms "$behaviour")
    after_close=$exit_ms
    figure "$behaviour: window shown after $shown ms (process start to window), the process gone $after_close ms after the window closed"
    # The usage ping holds the window up at most 8 s more than a start without a service (the
    # offline scene's); at the exit, workers get 2 s, and Wine some more to end the process.
    check "$behaviour: the window appears within the ping's bound and the process ends within the exit bound" \
        '[ "${shown:-99999}" -le $((baseline + 8000 + 2000)) ] && [ "$after_close" -le 4000 ] && [ $status -eq 0 ]'
    unserve "$behaviour"
done

"$WINESERVER" -w
exit $fail
