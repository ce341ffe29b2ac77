#!/usr/bin/env bash
# Drives the real program in an X session, as a user would: the title the X server
# holds, a run of y'' = -y seen in a screenshot, the view window opened from the plot's
# context menu with the same red curve, the lock-key panels, a close refused
# while help is shown, the question before a close loses the typed table (cancelled, then
# saved through the dialog, which adds ".edf"), and the end of the program when its window
# is closed, at rest and in the middle of a long run; an equation file named on the
# command line, named in the title and run by F9.
# Usage, with DISPLAY naming a fresh X server (see with_xvfb.sh):
#   torvik_e2e.sh PROGRAM MAIN_FORM.ui HELP_FORM.ui PROBE
# TORVIK_E2E_KEEP=FOLDER keeps the screenshots and logs there.
set -euo pipefail

program=$1
form=$2
help_form=$3
probe=$4
title="Интегратор V7 by Trelmor 'n' ZEL Software"
help_title="Интегратор V7: справка"
view_title="Интегратор V7: график"
export LC_ALL=C.UTF-8  # xprop and wmctrl print the title in the locale's encoding

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  # TORVIK_E2E_KEEP names a folder that receives the screenshots and logs.
  if [ -n "${TORVIK_E2E_KEEP:-}" ]; then cp -r "$work/." "$TORVIK_E2E_KEEP/"; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/program.log" ]; then
    echo "--- program output:" >&2
    cat "$work/program.log" >&2
  fi
  exit 1
}
step() { echo "== $*"; }

# wait_for TENTHS COMMAND...: runs COMMAND every 0.1 s until it succeeds, at most
# TENTHS times.
wait_for() {
  local tenths=$1 i
  shift
  for ((i = 0; i < tenths; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

for tool in matchbox-window-manager wmctrl xdotool xprop import; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup installs it)"
done

# Client-area position of a control, from the main window's form.
declare -A center
for control in Edit2 Edit3 Edit4 Edit5 SpeedButton5 BitBtn1 BitBtn2; do
  read -r x y w h < <("$probe" geometry "$form" "$control") ||
    fail "no position of $control in $form"
  center[$control]="$((x + w / 2)) $((y + h / 2))"
done
read -r x y w h < <("$probe" geometry "$help_form" Button1) ||
  fail "no position of Button1 in $help_form"
help_ok="$((x + w / 2)) $((y + h / 2))"
read -r plot_x plot_y plot_w plot_h < <("$probe" geometry "$form" PaintBox1) ||
  fail "no position of PaintBox1 in $form"
plot_area="$plot_x $plot_y $plot_w $plot_h"

# Status panels 1 and 2 (NUM, CAPS), inside their frames. The status bar follows the
# bottom edge of the window, so their rows are counted from the bottom.
read -r _ bar_y _ bar_h < <("$probe" geometry "$form" StatusBar1) ||
  fail "no position of StatusBar1 in $form"
panel_region() {
  local x y w h
  read -r x y w h < <("$probe" geometry "$form" "$1") || fail "no position of $1 in $form"
  echo "$((x + 2)) $((y - bar_y - bar_h + 2)) $((w - 4)) $((h - 4))"
}
num_panel=$(panel_region StatusBar1Panel1)
caps_panel=$(panel_region StatusBar1Panel2)

matchbox-window-manager -use_titlebar yes >"$work/wm.log" 2>&1 &
wm_pid=$!
pids+=("$wm_pid")
wm_up() { kill -0 "$wm_pid" 2>/dev/null && wmctrl -m >/dev/null 2>&1; }
if ! wait_for 300 wm_up; then
  echo "--- window manager output on $DISPLAY:" >&2
  cat "$work/wm.log" >&2
  fail "the window manager did not start"
fi

program_pid=
window=
program_window() {
  window=$(wmctrl -lp 2>/dev/null | awk -v pid="$program_pid" '$3 == pid { print $1; exit }')
  [ -n "$window" ]
}
start_program() {  # arguments: the program's command line
  "$program" "$@" >"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
  wait_for 300 program_window || fail "no window of the program appeared within 30 s"
  # Clicks land where the window is: wait until the window manager has given it its
  # place and the focus.
  wait_for 100 window_settled || fail "the window did not settle and take the focus"
}
geometry=
window_settled() {
  local now
  now=$(xdotool getwindowgeometry "$window" 2>/dev/null) || return 1
  [ "$((window))" = "$(xdotool getactivewindow 2>/dev/null)" ] || return 1
  [ "$now" = "$geometry" ] && return 0
  geometry=$now
  sleep 0.2
  return 1
}
shot() { import -window "$window" "png:$1" 2>/dev/null; }

click() {
  # shellcheck disable=SC2086 # the center is "x y"
  xdotool mousemove --window "$window" ${center[$1]} click 1
}
type_into() {
  click "$1"
  xdotool key ctrl+a
  xdotool type --delay 10 -- "$2"
}
enter_oscillator() {
  # Rows (order, coefficient, initial condition): (0, -1, 1) and (1, 0, 0).
  type_into Edit5 0
  type_into Edit3 -1
  type_into Edit4 1
  click SpeedButton5
  type_into Edit5 1
  type_into Edit3 0
  type_into Edit4 0
  click SpeedButton5
}

red_in_plot() {
  # shellcheck disable=SC2086
  "$probe" red "$1" $plot_area
}
plot_drawn() {
  shot "$work/plot.png" && [ "$(red_in_plot "$work/plot.png")" -ge 300 ]
}
panel_differs() {
  # shellcheck disable=SC2086
  shot "$work/panel.png" && [ "$("$probe" differ "$work/base.png" "$work/panel.png" $1)" -gt 0 ]
}
panel_same() {
  # shellcheck disable=SC2086
  shot "$work/panel.png" && [ "$("$probe" differ "$work/base.png" "$work/panel.png" $1)" -eq 0 ]
}

# program_window_titled TITLE: prints the id of the program's window of that title.
program_window_titled() {
  wmctrl -lp 2>/dev/null | awk -v pid="$program_pid" -v title="$1" \
    '$3 == pid { id = $1; $1 = $2 = $3 = $4 = ""; sub(/^ +/, ""); if ($0 == title) { print id; exit } }'
}
help_window=
help_shown() {
  help_window=$(program_window_titled "$help_title")
  [ -n "$help_window" ]
}
help_hidden() { ! help_shown; }
view_window=
view_shown() {
  view_window=$(program_window_titled "$view_title")
  [ -n "$view_window" ]
}
view_hidden() { ! view_shown; }
view_drawn() {
  import -window "$view_window" "png:$work/view.png" 2>/dev/null &&
    [ "$("$probe" red "$work/view.png" 0 0 100000 100000)" -ge 300 ]
}

program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
close_and_expect_clean_end() {
  wmctrl -i -c "$window"
  wait_for 100 program_ended || fail "the program did not end within 10 s of the close"
  local status=0
  wait "$program_pid" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

step "title"
start_program
net_name=$(xprop -id "$window" -notype _NET_WM_NAME) || fail "xprop cannot read the window"
wm_name=$(xprop -id "$window" -notype WM_NAME) || fail "xprop cannot read the window"
[ "$net_name" = "_NET_WM_NAME = \"$title\"" ] || fail "unexpected $net_name"
[ "$wm_name" = "WM_NAME = \"$title\"" ] || fail "unexpected $wm_name"
listed=$(wmctrl -lp | awk -v pid="$program_pid" '$3 == pid { $1 = $2 = $3 = $4 = ""; sub(/^ +/, ""); print }')
[ "$listed" = "$title" ] || fail "the window manager lists the title \"$listed\""

step "a run of y'' = -y draws a red curve"
shot "$work/before.png"
[ "$(red_in_plot "$work/before.png")" -eq 0 ] || fail "red in the plot before any run"
enter_oscillator
click BitBtn1
wait_for 100 plot_drawn ||
  fail "no red curve in the plot area after the run ($(red_in_plot "$work/plot.png") red pixels)"

step "the view window opens from the plot's context menu and shows the red curve"
# shellcheck disable=SC2086
xdotool mousemove --window "$window" $((plot_x + plot_w / 2)) $((plot_y + plot_h / 2)) click 3
sleep 0.5  # the menu opens under the mouse
xdotool key Down Return
wait_for 100 view_shown || fail "no view window after \"График…\" in the context menu"
wait_for 100 view_drawn ||
  fail "no red curve in the view window ($("$probe" red "$work/view.png" 0 0 100000 100000) red pixels)"

step "the view window saves its chart as PNG through Qt's dialog, which adds the suffix"
view_window_settled() { [ "$((view_window))" = "$(xdotool getactivewindow 2>/dev/null)" ]; }
wait_for 100 view_window_settled || fail "the view window did not take the focus"
xdotool mousemove --window "$view_window" 30 13 click 1  # "Сохранить как PNG…", top left
sleep 1  # the dialog opens with the focus in its file name box
xdotool type --delay 10 -- "$work/view-window"
xdotool key Return
saved_png() { [ -s "$work/view-window.png" ]; }
wait_for 100 saved_png || fail "no $work/view-window.png after the PNG save"
[ "$("$probe" red "$work/view-window.png" 0 0 100000 100000)" -ge 300 ] ||
  fail "the saved PNG holds no red curve"
wait_for 100 view_window_settled || fail "the view window did not take the focus back"
wmctrl -i -c "$view_window"
wait_for 100 view_hidden || fail "the view window did not close"
wait_for 100 window_settled || fail "the main window did not take the focus back"

step "lock-key panels follow CapsLock and NumLock"
# The X server undoes what an XTEST client did when it disconnects: every xdotool
# that presses a lock key stays connected until the panels have been checked.
shot "$work/base.png"
xdotool key Caps_Lock sleep 30 &
pids+=($!)
wait_for 50 panel_differs "$caps_panel" || fail "the CAPS panel did not change"
panel_same "$num_panel" || fail "the NUM panel changed with CapsLock"
xdotool key Num_Lock sleep 30 &
pids+=($!)
wait_for 50 panel_differs "$num_panel" || fail "the NUM panel did not change"
xdotool key Caps_Lock Num_Lock sleep 30 &
pids+=($!)
wait_for 50 panel_same "$caps_panel" || fail "the CAPS panel did not clear"
wait_for 50 panel_same "$num_panel" || fail "the NUM panel did not clear"

step "a close of the main window is refused while help is shown"
click BitBtn2
wait_for 100 help_shown || fail "no help window after \"Помощь\""
wmctrl -i -c "$window"
sleep 1  # a close that is carried out takes the window away well within this time
program_ended && fail "the program ended on a close while help was shown"
wmctrl -l | grep -q "^$window " ||
  fail "the main window closed while help was shown"
# shellcheck disable=SC2086 # the center is "x y"
xdotool mousemove --window "$help_window" $help_ok click 1
wait_for 100 help_hidden || fail "\"OK\" did not hide the help window"
wait_for 100 window_settled || fail "the main window did not take the focus back"

step "a close with the typed table unsaved asks first; Esc cancels the close"
question_window=
question_shown() {
  question_window=$(program_window_titled "Интегратор V7")
  [ -n "$question_window" ]
}
question_hidden() { ! question_shown; }
wmctrl -i -c "$window"
wait_for 100 question_shown || fail "no question when closing with an unsaved table"
xdotool key Escape
wait_for 100 question_hidden || fail "Esc did not close the question"
program_ended && fail "the program ended although the close was cancelled"
wait_for 100 window_settled || fail "the main window did not take the focus back"

step "Enter saves through the dialog, which adds the suffix, and the program ends"
wmctrl -i -c "$window"
wait_for 100 question_shown || fail "no question at the second close"
xdotool key Return  # "Сохранить", the default
sleep 1             # the save dialog opens with the focus in its file name box
xdotool type --delay 10 -- "$work/saved"
xdotool key Return
wait_for 100 program_ended || fail "the program did not end after the save"
status=0
wait "$program_pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
printf 'DEQ V7.S DEF\r\n[section 1]\r\n0\r\n1\r\n[section 2]\r\n-1\r\n0\r\n[section 3]\r\n1\r\n0\r\n[end]\r\n' \
  >"$work/oscillator.edf"
cmp -s "$work/saved.edf" "$work/oscillator.edf" || fail "no saved.edf holding the typed table"

step "closing the window during a long run ends the program"
# The table comes from a file and is unchanged, so the close asks nothing.
start_program "$work/oscillator.edf"
# The largest step count takes far longer than the bounded wait for the end below,
# even on a fast machine: the program passes only if the close ends the run, not if
# it waits for the run's end.
type_into Edit2 2147483647
click BitBtn1
sleep 0.5
shot "$work/running.png"
[ "$(red_in_plot "$work/running.png")" -eq 0 ] || fail "the long run ended before the close"
close_and_expect_clean_end

step "an equation file named on the command line is loaded and named in the title; F9 runs it"
start_program "$work/oscillator.edf"
file_titled() { [ -n "$(program_window_titled "$title — oscillator.edf")" ]; }
wait_for 100 file_titled || fail "the title does not name oscillator.edf"
xdotool key F9
wait_for 100 plot_drawn ||
  fail "no red curve after F9 on the file named at start ($(red_in_plot "$work/plot.png") red pixels)"
close_and_expect_clean_end

step "what the program kept (the file dialog's history) is in the run's own folders"
[ -n "${XDG_CONFIG_HOME:-}" ] && [ "$XDG_CONFIG_HOME" != "$HOME/.config" ] ||
  fail "the program ran with the user's own configuration folder"
[ -f "$XDG_CONFIG_HOME/QtProject.conf" ] ||
  fail "no QtProject.conf in $XDG_CONFIG_HOME after the save dialog"

echo "PASS"
