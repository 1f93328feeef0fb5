#!/usr/bin/env bash
# The player with the screen reader Orca, as a blind user meets it. Orca runs on the test's
# display, session bus and accessibility bus, with settings of its own; it speaks through a
# speech server whose voice makes no sound, and its debug log records what it says. A
# keyboard tour: Tab through the window, open a file through the dialog (Space on Open, the
# path typed, Return), Tab on, Space on Play. Orca names each control in order, after the
# dialog as before it, and says nothing while the file plays: the position, which changes
# every second, is never spoken unasked.
. "$(dirname "$0")/lib.sh"

# start_screen_reader: a speech server and Orca, private to the test. The server's one
# voice is the generic module running `true`, whose audio would go to libao's null driver:
# nothing is heard and nothing waits on a sound device (the dummy module, playing its
# message through the sound server, was seen to hold Orca for seconds on every key).
# Orca's debug log is $WORK/orca.log; its settings folder holds the one customization the
# test needs, the log written line by line, so that the test reads it as Orca goes.
start_screen_reader() {
  export HOME="$WORK/home" XDG_CONFIG_HOME="${XDG_CONFIG_HOME:-$WORK/config}"
  local speechd="$XDG_CONFIG_HOME/speech-dispatcher" prefs="$WORK/orca"
  mkdir -p "$HOME" "$speechd/modules" "$prefs"
  printf 'AddModule "silent" "sd_generic" "silent.conf"\nDefaultModule silent\nAudioOutputMethod "libao"\n' \
    >"$speechd/speechd.conf"
  printf 'GenericExecuteSynth "true"\nAddVoice "en" "MALE1" "none"\n' >"$speechd/modules/silent.conf"
  echo default_driver=null >"$HOME/.libao"
  speech-dispatcher --run-single --timeout 0 >"$WORK/speechd.log" 2>&1 &
  PIDS+=($!)
  wait_for 30 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ||
    fail "the speech server did not start: $(cat "$WORK/speechd.log")"
  printf '%s\n' 'import orca.debug' 'if orca.debug.debugFile is not None:' \
    '    orca.debug.debugFile.reconfigure(line_buffering=True)' >"$prefs/orca-customizations.py"
  # Orca refuses to start beside another of the same user, wherever that one runs.
  wait_for 60 sh -c "! pgrep -u $(id -u) -x orca" ||
    fail "another Orca of this user is running; Orca does not start beside it"
  orca --user-prefs "$prefs" --disable braille --debug-file="$WORK/orca.log" \
    >"$WORK/orca.out" 2>&1 &
  PIDS+=($!)
  wait_for 30 said "Screen reader on." || fail "Orca did not start: $(cat "$WORK/orca.out")"
}

# What Orca has said, one utterance a line, as its log records it.
spoken() { sed -n "s/^.* - SPEECH OUTPUT: '\(.*\)' *{.*$/\1/p" "$WORK/orca.log"; }
spoken_count() { spoken | wc -l; }
# Whether Orca said $1, whole, after its first $2 utterances.
# (grep reads to the end: one stopping early would fail the pipe.)
said() { spoken | tail -n +"$((${2:-0} + 1))" | grep -xF "$1" >/dev/null; }

# Presses the key $1 and waits for Orca to name the push button $2.
key_names() {
  local mark
  mark=$(spoken_count)
  xdotool key "$1"
  wait_for 20 said "$2 push button." "$mark" ||
    fail "after $1, Orca did not say '$2 push button.'; it said:
$(spoken | tail -n +"$((mark + 1))")"
}

# The push buttons Orca named after its first $1 utterances, in order, one a line.
buttons_named() { spoken | tail -n +"$(($1 + 1))" | sed -n 's/^\(.*\) push button\.$/\1/p'; }

start_display
start_sound_server "$WORK/sound" 44100 || fail "the private sound server did not start"
start_accessibility
start_screen_reader
app=$(basename "$BROOKWAVE")
song="$WORK/tune.wav"
"$E2E_TOOL" wav "$song" 8000
start_player default
atspi wait "$app" application "$app" 30 || fail "the player is not on the accessibility bus"
xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
wait_for 30 said "Brookwave frame." || fail "Orca did not name the window; it said:
$(spoken)"

# With no file open the transport buttons are disabled: Tab goes round Open, Options,
# Minimize and Close, and Orca names each.
mark=$(spoken_count)
for name in Open "Options collapsed" Minimize Close Open; do key_names Tab "$name"; done
before=$(buttons_named "$mark" | paste -sd,)
[ "$before" = "Open,Options collapsed,Minimize,Close,Open" ] ||
  fail "before the dialog Orca named $before"

# Space on Open: the dialog, its path typed, Return. The window gets the keyboard back and
# Orca names it and the control with the focus.
mark=$(spoken_count)
xdotool key space
wait_for 30 other_window || fail "Space on Open showed no dialog"
wait_for 30 said "File name: text." "$mark" || fail "Orca did not follow into the dialog:
$(spoken | tail -n +"$((mark + 1))")"
xdotool type --delay 10 "$song"
mark=$(spoken_count)
xdotool key Return
wait_for 30 no_other_window || fail "the dialog did not close"
wait_for 30 said "Open push button." "$mark" ||
  fail "after the dialog Orca did not name the window's focused control; it said:
$(spoken | tail -n +"$((mark + 1))")"
said "Brookwave frame." "$mark" || fail "after the dialog Orca did not name the window"

# The same round after the dialog, the transport buttons now among it, on to Play.
mark=$(spoken_count)
for name in Rewind Play "Fast forward" Pause Stop "Options collapsed" Minimize Close Open Rewind Play; do
  key_names Tab "$name"
done
after=$(buttons_named "$mark" | paste -sd,)
[ "$after" = "Rewind,Play,Fast forward,Pause,Stop,Options collapsed,Minimize,Close,Open,Rewind,Play" ] ||
  fail "after the dialog Orca named $after"

# Space on Play: the file plays, and while nobody touches a key Orca says nothing more than
# the key it heard, however the position moves.
mark=$(spoken_count)
xdotool key space
# A reader's call can take longer than a second on a busy machine: any reading from 6 s on.
played_on() {
  local shown
  shown=$(atspi text "$app" text Position)
  [ "${shown% seconds}" != "$shown" ] && [ "${shown% seconds}" -ge 6 ]
}
wait_for 30 played_on || fail "the file did not play: the position reads '$(atspi text "$app" text Position)'"
meanwhile=$(spoken | tail -n +"$((mark + 1))")
[ "$meanwhile" = "space " ] || fail "while the file played Orca said:
$meanwhile"
key_names Tab "Fast forward"
if spoken | grep -i second >/dev/null; then
  fail "Orca spoke a time unasked:
$(spoken | grep -i second)"
fi

echo "--- what Orca said"
spoken
echo "---"
echo "orca: ok"
