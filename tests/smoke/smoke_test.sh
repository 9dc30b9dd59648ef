#!/bin/sh
# Smoke test of the real program under a virtual X server, driven by the keyboard as a user
# would: start with a project on the command line, Analyse through the Analysis menu, wait for
# the result picture, save a screenshot of the main window, save the project under a new name
# with File > Save As, leave through File > Exit. A second start then must remove the first
# run's working folder and offer the saved project in its welcome dialog; it is opened from
# there, and the File menu lists it among the recent projects.
#
# Usage: smoke_test.sh PROGRAM PROJECT OUTPUT_DIR
# Exit status 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u

program=$1
project=$2
out_dir=$3

. "$(dirname "$0")/smoke_lib.sh"

cp "$project" "$scratch/"
project_copy="$scratch/$(basename "$project")"
project_name=$(basename "$project" .tvx)

# ---- first run: open, analyse, screenshot, exit -------------------------------------------
"$program" "$project_copy" >"$scratch/app1.log" 2>&1 &
app_pid=$!

main=$(wait_window "^TAVO [0-9]+\.[0-9]+ - $project_name\$")
[ -n "$main" ] || fail "main window with the project did not appear"
working=$(find "$TMPDIR" -mindepth 1 -maxdepth 1 -type d -name 'tvx*' | head -n 1)
[ -n "$working" ] || fail "no working folder in the temp folder"
picture="$working/temp.bmp"
[ -e "$picture" ] && fail "result picture exists before Analyse"

wait_ready "$main" || fail "the splash stayed up or the main window did not get the focus"
menu_command a a

i=0
while [ ! -s "$picture" ]; do
    kill -0 "$app_pid" 2>/dev/null || fail "program ended during the analysis"
    i=$((i + 1))
    [ "$i" -gt $((analysis_limit * 10)) ] && fail "no result picture after ${analysis_limit} s"
    sleep 0.1
done
# The picture is saved as the result is drawn; let the window repaint.
sleep 1

screenshot="$out_dir/smoke_main_window.png"
import -display "$DISPLAY" -window "$main" "$screenshot" || fail "screenshot failed"
echo "Screenshot of the analysed window: $screenshot"

# File > Save As under a new name in a folder of its own: the project file and its revision
# archive appear there.
saved_dir="$scratch/saved"
mkdir -p "$saved_dir"
menu_command f a
dialog=$(wait_window '^Save As$')
[ -n "$dialog" ] || fail "the Save As dialog did not appear"
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool key ctrl+a
xdotool type --delay 20 "$saved_dir/renamed.tvx"
xdotool key Return
i=0
while ! grep -q '^Archive: ' "$saved_dir/renamed.arc" 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -gt $((window_limit * 10)) ] && fail "Save As wrote no project and archive entry"
    sleep 0.1
done
cmp -s "$saved_dir/renamed.tvx" "$working/temp.tvx" || fail "the saved project is not the working copy"
main=$(wait_window "^TAVO [0-9]+\.[0-9]+ - renamed\$")
[ -n "$main" ] || fail "the window caption does not name the saved project"
# The save notice goes by itself after 2 s; the main window then has the keyboard again.
i=0
while xdotool search --onlyvisible --name '^TAVO$' >/dev/null 2>&1; do
    i=$((i + 1))
    [ "$i" -gt $((window_limit * 10)) ] && fail "the save notice stayed up"
    sleep 0.1
done
xdotool windowfocus --sync "$main" 2>/dev/null
wait_ready "$main" || fail "the main window did not get the focus back after saving"

menu_command f x
wait_exit
[ "$status" = 0 ] || fail "first run ended with status $status"
list=$(find "$HOME" -name tavo.in2 | head -n 1)
[ -n "$list" ] || fail "exit did not list the working folder for clean-up"
grep -qF "$working/" "$list" || fail "tavo.in2 does not list $working/"
settings=$(find "$HOME" -name tavo.ini | head -n 1)
[ -n "$settings" ] || fail "no recent-file list was written"
[ "$(head -n 1 "$settings" | tr -d '\r')" = renamed ] || fail "the saved project is not the most recent"

# ---- second run: its start-up removes the first run's working folder, and the welcome -----
# ---- dialog opens the saved project from its recent list ------------------------------------
"$program" >"$scratch/app2.log" 2>&1 &
app_pid=$!
main=$(wait_window '^TAVO [0-9]+\.[0-9]+$')
[ -n "$main" ] || fail "second start: main window did not appear"
[ -e "$working" ] && fail "second start left the first run's working folder $working"
# The start-up splash is modal until its timer ends it; the welcome dialog follows.
welcome=$(wait_window '^Welcome to TAVO!$')
[ -n "$welcome" ] || fail "second start: the welcome dialog did not appear"
xdotool windowfocus --sync "$welcome" 2>/dev/null
# The third choice, then the first recent project in its list (the list's first row is its
# current row once it has the focus and Home has moved there; the space bar selects it).
xdotool key Down Down Tab Home space
sleep 0.5
welcome_shot="$out_dir/smoke_welcome.png"
import -display "$DISPLAY" -window "$welcome" "$welcome_shot" || fail "welcome screenshot failed"
echo "Screenshot of the welcome dialog: $welcome_shot"
xdotool key Return
main=$(wait_window "^TAVO [0-9]+\.[0-9]+ - renamed\$")
[ -n "$main" ] || fail "the recent project was not opened from the welcome dialog"
xdotool windowfocus --sync "$main" 2>/dev/null
wait_ready "$main" || fail "second start: the main window had no focus after the welcome dialog"

# The File menu with its recent entries, over the whole screen (the menu is a window of its own).
before=$(visible_windows)
xdotool key alt+f
i=0
while [ "$(visible_windows)" -le "$before" ]; do
    i=$((i + 1))
    [ "$i" -gt $((window_limit * 10)) ] && fail "the File menu did not open"
    sleep 0.1
done
sleep 0.5
menu_shot="$out_dir/smoke_file_menu.png"
import -display "$DISPLAY" -window root "$menu_shot" || fail "File menu screenshot failed"
echo "Screenshot of the File menu: $menu_shot"
xdotool key Escape
sleep 0.3
menu_command f x
wait_exit
[ "$status" = 0 ] || fail "second run ended with status $status"

echo "PASS"
exit 0
