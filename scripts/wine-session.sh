# Sourced by the scripts that run Windows programs on a private display: one virtual display and
# one throw-away Wine prefix inside a scratch folder, and their end.
#   start_wine_session SCRATCH   starts Xvfb, exports DISPLAY, WINEPREFIX, HOME and Wine's
#                                settings, and makes the prefix; false when Xvfb did not start
#   stop_wine_session SCRATCH    stops the prefix's wineserver and the Xvfb
#   make_wine_scratch NAME       sets scratch to a new folder /tmp/tumbrello-NAME.XXXXXX whose
#                                session is stopped and which is removed when the script exits

start_wine_session() {
    local scratch=$1
    # Xvfb picks a free display itself and reports its number, so parallel runs never share one.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
    echo $! >"$scratch/xvfb.pid"
    for _ in $(seq 100); do
        [ -s "$scratch/display" ] && break
        sleep 0.1
    done
    [ -s "$scratch/display" ] || return 1
    export DISPLAY=":$(tr -d '[:space:]' <"$scratch/display")"
    export WINEPREFIX="$scratch/prefix" HOME="$scratch/home" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$HOME"
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
}

stop_wine_session() {
    local scratch=$1
    WINEPREFIX="$scratch/prefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    [ -s "$scratch/xvfb.pid" ] && kill "$(cat "$scratch/xvfb.pid")" >/dev/null 2>&1 || true
}

make_wine_scratch() {
    scratch=$(mktemp -d "/tmp/tumbrello-$1.XXXXXX")
    trap 'stop_wine_session "$scratch"; rm -rf "$scratch"' EXIT
}
