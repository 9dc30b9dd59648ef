# Shared part of the smoke tests: a private virtual X server, a scratch home, temp and settings
# folder, and the helpers that drive the real program from the keyboard and mouse. Sourced by
# each smoke script after it has set program and out_dir; exits 77 (skipped) when Xvfb,
# xdotool or ImageMagick's import is missing.
# Time limits, seconds. The analysis limit is wide enough for the sanitizer build on a busy
# machine; the others cover window mapping and the exit path.
analysis_limit=120
window_limit=60
exit_limit=30

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"
        exit 77
    fi
done
if ! command -v import >/dev/null 2>&1; then
    echo "SKIP: import (ImageMagick) is not installed (scripts/setup.sh installs it)"
    exit 77
fi

mkdir -p "$out_dir"
# A short scratch path: the welcome dialog's recent rows then show whole names wherever the
# build folder lies.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavo_smoke.XXXXXX")
xvfb_pid=""
app_pid=""

cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $*"
    for log in "$scratch"/app*.log; do
        [ -s "$log" ] && { echo "--- $log"; tail -n 60 "$log"; }
    done
    if [ -n "$xvfb_pid" ] && ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "--- the X server has ended"
    fi
    [ -s "$scratch/xvfb.log" ] && { echo "--- $scratch/xvfb.log"; tail -n 30 "$scratch/xvfb.log"; }
    exit 1
}

# Everything the program touches lives in the scratch folder: temp folder, settings, home.
export HOME="$scratch/home"
export TMPDIR="$scratch/tmp"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY SESSION_MANAGER

# A free display: the server picks the number and writes it once it accepts clients. -noreset:
# the server stays as it is when the program, its last client, ends, for the next start (a
# server reset there once left the second start without a display).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" \
    >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
i=0
while [ ! -s "$scratch/display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
    i=$((i + 1))
    [ "$i" -gt 100 ] && fail "Xvfb gave no display number"
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$scratch/display")"


# Waits for a window whose title matches the regular expression; prints its id. Searched again
# every 0.1 s: a search that meets a window closing under it (a dialog going as the project
# opens) ends with an X error and no answer, so one waiting search is not enough.
wait_window() {
    i=0
    while [ "$i" -le $((window_limit * 10)) ]; do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        i=$((i + 1))
        sleep 0.1
    done
}

# Runs a menu command from the keyboard in the focused main window: Alt and the menu's access
# key, then the item's access key once the menu is up (a key sent earlier would reach the
# window instead of the menu).
menu_command() {
    before=$(visible_windows)
    xdotool key "alt+$1"
    # The open menu is one more mapped window of the program (it carries no title to look for).
    i=0
    while [ "$(visible_windows)" -le "$before" ]; do
        i=$((i + 1))
        [ "$i" -gt $((window_limit * 10)) ] && fail "menu alt+$1 did not open"
        sleep 0.1
    done
    xdotool key "$2"
}

# Number of the program's mapped windows.
visible_windows() {
    xdotool search --all --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l
}

# Waits until the main window $1 holds the keyboard focus and the splash is gone: the program
# hands the focus to its main window itself, since no window manager does it here.
wait_ready() {
    i=0
    while :; do
        focus=$(xdotool getwindowfocus 2>/dev/null)
        if [ "$focus" = "$1" ] &&
            ! xdotool search --onlyvisible --name '^TAVO v\.' >/dev/null 2>&1; then
            return 0
        fi
        i=$((i + 1))
        [ "$i" -gt $((window_limit * 10)) ] && return 1
        sleep 0.1
    done
}

# Waits for the program to end and sets status to its exit status; a program still running
# after the limit is killed (status 143 then). Runs in this shell: only the shell that started
# the program can collect its status.
wait_exit() {
    # Short sleeps, so that no sleeping child outlives the watchdog and holds ctest's pipe.
    (
        i=0
        while [ "$i" -lt $((exit_limit * 10)) ]; do
            sleep 0.1
            i=$((i + 1))
        done
        kill "$app_pid"
    ) >/dev/null 2>&1 &
    watchdog=$!
    wait "$app_pid"
    status=$?
    kill "$watchdog" 2>/dev/null
    app_pid=""
}
