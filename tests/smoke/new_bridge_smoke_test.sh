#!/bin/sh
# Smoke test of a new bridge made from the keyboard and mouse in the real program: File > New
# starts the new-bridge wizard, which is walked through every step (two spans, a finite
# masonry strength, a user-defined vehicle of three axles on the load case), Finish; the load
# case is copied twice by an increment on the loading pages, Analyse shows the result, the
# project is saved and the program left. The saved project then opens again, analyses to the
# same critical factor, and the headless runner agrees with it. Screenshots of each wizard step
# and of the result go to OUTPUT_DIR.
#
# Usage: new_bridge_smoke_test.sh PROGRAM RUNNER OUTPUT_DIR
# Exit status 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u

program=$1
runner=$2
out_dir=$3

. "$(dirname "$0")/smoke_lib.sh"

# Where the controls are in their dialogs (pixels from the window's top left corner).
next_button="436 577"
finish_button="522 577"
ok_button=$finish_button
spans_list="442 57"
span_ring_cell="100 217"
finite_strength="40 208"
vehicle_library_button="58 549"
add_load_cases_button="170 549"
vehicle_cell="200 113"
position_cell="368 113"
add_vehicle_button="55 295"
axle_count_list="60 104"
first_position_cell="180 104"
library_ok_button="372 322"
copies_up_arrow="299 156"
increment_field="420 162"
copies_proceed_button="472 191"

cr=$(printf '\r')

# Clicks at x y in window $1.
click() {
    xdotool mousemove --window "$1" $2 click 1
    sleep 0.5
}

# Clears the focused numeric field and types $1 into it.
retype() {
    xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
    xdotool type --delay 20 "$1"
}

shot() {
    import -display "$DISPLAY" -window "$1" "$out_dir/$2.png" || fail "screenshot $2 failed"
    echo "Screenshot: $out_dir/$2.png"
}

# Any message box ("TAVO" title) that came up is a failure of the path: its picture is kept.
no_message_box() {
    box=$(xdotool search --onlyvisible --name '^TAVO' 2>/dev/null | while read -r w; do
        case "$(xdotool getwindowname "$w")" in
            "TAVO "[0-9]*) ;;
            *) echo "$w" ;;
        esac
    done | head -n 1)
    if [ -n "$box" ]; then
        shot "$box" new_bridge_unexpected_message
        fail "$1: a message box came up: $(xdotool getwindowname "$box")"
    fi
}

# Waits for the analysis of the working folder $1 to end, then closes the iteration history
# window when it stays up. The picture is saved after every pass, the report once the run has
# ended: a crushing run is still going while its first picture stands.
wait_analysis() {
    i=0
    while [ ! -s "$1/temp.bmp" ] || [ ! -s "$1/temp.rtf" ]; do
        kill -0 "$app_pid" 2>/dev/null || fail "program ended during the analysis"
        i=$((i + 1))
        [ "$i" -gt $((analysis_limit * 10)) ] && fail "no result picture and report after ${analysis_limit} s"
        sleep 0.1
    done
    sleep 1
    history=$(xdotool search --onlyvisible --name 'iterative analysis' 2>/dev/null | head -n 1)
    if [ -n "$history" ]; then
        shot "$history" "$2_history"
        # Its OK button sits in the middle of its foot; clicked again every 5 s while the window
        # stays (a click that came while the history was being completed is lost).
        eval "$(xdotool getwindowgeometry --shell "$history")"
        i=0
        while xdotool search --onlyvisible --name 'iterative analysis' >/dev/null 2>&1; do
            [ $((i % 50)) -eq 0 ] && click "$history" "$((WIDTH / 2)) $((HEIGHT - 18))"
            i=$((i + 1))
            [ "$i" -gt $((window_limit * 10)) ] && fail "the iteration history window stayed up"
            sleep 0.1
        done
    fi
}

critical_line() {
    grep -a -o 'Critical load factor = [^\\]*' "$1" | head -n 1 | sed 's/ *$//'
}

# ---- New and the wizard ----------------------------------------------------------------------
# New names its project in the current folder: the scratch folder, never the build tree.
cd "$scratch" || fail "no scratch folder"
"$program" >"$scratch/app1.log" 2>&1 &
app_pid=$!
welcome=$(wait_window '^Welcome to TAVO!$')
[ -n "$welcome" ] || fail "the welcome dialog did not appear"
xdotool windowfocus --sync "$welcome" 2>/dev/null
xdotool key Escape
main=$(wait_window '^TAVO [0-9]+\.[0-9]+$')
[ -n "$main" ] || fail "the main window did not appear"
xdotool windowfocus --sync "$main" 2>/dev/null
wait_ready "$main" || fail "the main window did not get the focus"
menu_command f n
wizard=$(wait_window '^New bridge wizard - Step 1 - Geometry$')
[ -n "$wizard" ] || fail "File > New did not start the wizard"
working=$(find "$TMPDIR" -mindepth 1 -maxdepth 1 -type d -name 'tvx*' | head -n 1)
[ -n "$working" ] || fail "no working folder in the temp folder"
first_working=$working

# Step 1: two spans.
click "$wizard" "$spans_list"
xdotool key Down Return
sleep 1
no_message_box "two spans"
shot "$wizard" new_bridge_step_01

# Two spans give the pages Global, Span 1, Pier 1 and Span 2; the new span's ring table is
# empty, so its blocks and thickness (mm) are typed in.
step=1
while xdotool getwindowname "$wizard" | grep -q ' - Geometry$'; do
    click "$wizard" "$next_button"
    step=$((step + 1))
    [ "$step" -gt 20 ] && fail "the geometry steps did not end"
    caption=$(xdotool getwindowname "$wizard")
    echo "$caption" | grep -q "Step $step - " || fail "step $step shows the caption '$caption'"
    if [ "$step" = 4 ]; then
        click "$wizard" "$span_ring_cell"
        xdotool type --delay 20 40
        xdotool key Return
        xdotool type --delay 20 215
    fi
    shot "$wizard" "new_bridge_step_$(printf %02d "$step")"
done
[ "$step" = 5 ] || fail "two spans should give four geometry steps, not $((step - 1))"
xdotool getwindowname "$wizard" | grep -q ' - Materials$' || fail "the materials steps did not follow"

# Masonry: a finite crushing strength; then the backfill page.
click "$wizard" "$finite_strength"
shot "$wizard" "new_bridge_step_$(printf %02d "$step")_finite"
click "$wizard" "$next_button"
step=$((step + 1))
shot "$wizard" "new_bridge_step_$(printf %02d "$step")"
click "$wizard" "$next_button"
step=$((step + 1))
[ "$(xdotool getwindowname "$wizard")" = "New bridge wizard - Step $step - Loading Cases" ] ||
    fail "the loading-case step is not step $step"
shot "$wizard" "new_bridge_step_$(printf %02d "$step")"

# The vehicle library: a new vehicle of three axles.
click "$wizard" "$vehicle_library_button"
library=$(wait_window '^Vehicle Library$')
[ -n "$library" ] || fail "the vehicle library did not open"
click "$library" "$add_vehicle_button"
[ -n "$(wait_window '^Add Vehicle to Library$')" ] || fail "the add-vehicle dialog did not open"
xdotool type --delay 20 "Lorry"
xdotool key Return
sleep 0.5
click "$library" "$axle_count_list"
xdotool key Down Down Return
sleep 0.5
click "$library" "$first_position_cell"
# Down the position column, then widths, then intensities (kN).
for value in 0 1200 2400 300 300 300 100 100 80; do
    xdotool type --delay 20 "$value"
    xdotool key Return
    sleep 0.2
done
shot "$library" new_bridge_vehicle_library
click "$library" "$library_ok_button"
no_message_box "vehicle library OK"

# The load case takes the new vehicle at 1000 mm.
click "$wizard" "$vehicle_cell"
xdotool type L
click "$wizard" "$position_cell"
retype 1000
shot "$wizard" "new_bridge_step_$(printf %02d "$step")_load_case"
click "$wizard" "$finish_button"
sleep 1
no_message_box "Finish"
xdotool search --onlyvisible --name '^New bridge wizard' >/dev/null 2>&1 && fail "Finish left the wizard up"
grep -q "^Lorry$cr\$" "$working/temp.tvx" || fail "the working copy has no vehicle Lorry"
grep -q "^MASONRY_STRENGTH$cr\$" "$working/temp.tvx" || fail "the working copy has no finite masonry strength"
sed -n '/^BRIDGEDATA/{n;p;}' "$working/temp.tvx" | grep -q '^2' ||
    fail "the working copy is not a bridge of two spans"

# ---- three load cases: two copies of case 1, each 2000 mm further on --------------------------
main=$(wait_window '^TAVO [0-9]+\.[0-9]+ - ')
xdotool windowfocus --sync "$main" 2>/dev/null
wait_ready "$main" || fail "the main window did not get the focus back after the wizard"
xdotool key ctrl+l
loading=$(wait_window 'Loading Cases$')
[ -n "$loading" ] || fail "Ctrl+L did not open the loading cases"
click "$loading" "$add_load_cases_button"
add=$(wait_window '^Add new loadcase\(s\)$')
[ -n "$add" ] || fail "the add-load-case dialog did not open"
click "$add" "$copies_up_arrow"
click "$add" "$increment_field"
retype 2000
shot "$add" new_bridge_add_load_cases
click "$add" "$copies_proceed_button"
shot "$loading" new_bridge_load_cases
click "$loading" "$ok_button"
no_message_box "loading cases OK"
grep -q "^LOADCASE_3$cr\$" "$working/temp.tvx" || fail "the working copy has no third load case"

# ---- Analyse, Save, Exit ----------------------------------------------------------------------
xdotool windowfocus --sync "$main" 2>/dev/null
wait_ready "$main" || fail "the main window did not get the focus back after the loading cases"
rm -f "$working/temp.bmp" "$working/temp.rtf"
menu_command a a
wait_analysis "$working" new_bridge_first
shot "$main" new_bridge_result
first=$(critical_line "$working/temp.rtf")
[ -n "$first" ] || fail "the report holds no critical load factor"
echo "First analysis: $first"

saved_dir="$scratch/saved"
mkdir -p "$saved_dir"
xdotool windowfocus --sync "$main" 2>/dev/null
menu_command f a
dialog=$(wait_window '^Save As$')
[ -n "$dialog" ] || fail "the Save As dialog did not appear"
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool key ctrl+a
xdotool type --delay 20 "$saved_dir/newbridge.tvx"
xdotool key Return
i=0
while ! grep -q '^Archive: ' "$saved_dir/newbridge.arc" 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -gt $((window_limit * 10)) ] && fail "Save wrote no project and archive entry"
    sleep 0.1
done
i=0
while xdotool search --onlyvisible --name '^TAVO$' >/dev/null 2>&1; do
    i=$((i + 1))
    [ "$i" -gt $((window_limit * 10)) ] && fail "the save notice stayed up"
    sleep 0.1
done
main=$(wait_window "^TAVO [0-9]+\.[0-9]+ - newbridge\$")
xdotool windowfocus --sync "$main" 2>/dev/null
wait_ready "$main" || fail "the main window did not get the focus back after saving"
menu_command f x
wait_exit
[ "$status" = 0 ] || fail "the first run ended with status $status"

# ---- the saved bridge again: the same factor, and the runner agrees -----------------------------
"$program" "$saved_dir/newbridge.tvx" >"$scratch/app2.log" 2>&1 &
app_pid=$!
main=$(wait_window "^TAVO [0-9]+\.[0-9]+ - newbridge\$")
[ -n "$main" ] || fail "the saved bridge did not open"
working=$(find "$TMPDIR" -mindepth 1 -maxdepth 1 -type d -name 'tvx*' | grep -v -x "$first_working" | head -n 1)
[ -n "$working" ] || fail "no working folder for the second run"
wait_ready "$main" || fail "second run: the main window did not get the focus"
menu_command a a
wait_analysis "$working" new_bridge_second
second=$(critical_line "$working/temp.rtf")
echo "Second analysis: $second"
[ "$second" = "$first" ] || fail "the saved bridge analyses to '$second', not '$first'"
xdotool windowfocus --sync "$main" 2>/dev/null
menu_command f x
wait_exit
[ "$status" = 0 ] || fail "the second run ended with status $status"

runner_out=$("$runner" "$saved_dir/newbridge.tvx" 2>"$scratch/runner.log") || fail "the runner failed: $(tail -n 5 "$scratch/runner.log")"
echo "$runner_out"
critical=$(echo "$runner_out" | sed -n 's/^critical \([0-9]*\)$/\1/p')
factor=$(echo "$runner_out" | sed -n "s/^case $critical \\([-0-9.e+]*\\)\$/\\1/p")
# The report rounds to two decimals.
shown=$(echo "$first" | sed -n 's/^Critical load factor = \([-0-9.]*\) (load case \([0-9]*\))$/\1 \2/p')
awk -v shown="$shown" -v f="$factor" -v c="$critical" 'BEGIN {
    split(shown, s, " ")
    d = s[1] - f
    exit !(s[2] == c && d < 0.0051 && d > -0.0051)
}' || fail "the runner gives case $critical at $factor, the program '$first'"

echo "PASS"
exit 0
