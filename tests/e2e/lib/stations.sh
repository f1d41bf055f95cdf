# An installed Quinmox of the test's own, and numeric users acting in it.
# Sourced after common.sh; it starts nothing by itself.

# make_installed_tree DIR PROGRAM SOURCE_DIR: DIR/bin with the program, the
# menu converter beside it, the start script and the set-up command, and the
# demo menu where the set-up command looks for it. Sets NEW (the set-up
# command) and MENU_TOOL.
make_installed_tree() {
  local inst=$1 program=$2 source=$3
  mkdir -p "$inst/bin" "$inst/share/quinmox/demo"
  cp "$program" "$inst/bin/quinmox"
  cp "$(dirname "$program")/quinmox-menu" "$inst/bin/quinmox-menu"
  cp "$source/station/menu.sh" "$inst/bin/quinmox-station"
  sed 's|@QMX_DATA_FROM_BIN@|../share/quinmox|' "$source/station/quinmox-new-station.in" \
    >"$inst/bin/quinmox-new-station"
  cp "$source/demo/LOCAL.MNU" "$inst/share/quinmox/demo/"
  chmod 755 "$inst" "$inst/bin" "$inst/bin"/*
  NEW=$inst/bin/quinmox-new-station
  MENU_TOOL=$inst/bin/quinmox-menu
}

# as USER COMMAND...: the command as the numeric user USER of group $G (no
# other groups), with HOME set to $WORK/home.USER.
as() {
  local user=$1
  shift
  setpriv --reuid "$user" --regid "$G" --clear-groups env HOME="$WORK/home.$user" "$@"
}
# The same for "as_exec USER COMMAND... &", so that $! is the command's pid.
as_exec() {
  local user=$1
  shift
  exec setpriv --reuid "$user" --regid "$G" --clear-groups env HOME="$WORK/home.$user" "$@"
}
# A home of the user's own under $WORK.
make_home() {
  mkdir -p "$WORK/home.$1" && chown "$1:$G" "$WORK/home.$1"
}

# A tmux server of user $1 with its socket in that user's home, and its
# screens: user_tmux USER ARGS..., user_screen USER SESSION,
# user_sees USER TEXT SESSION. Each user's server is ended by the cleanup.
USER_SERVERS=()
user_tmux() {
  local user=$1
  shift
  as "$user" tmux -S "$WORK/home.$user/tmux" "$@"
}
user_session() {   # user, session, command
  USER_SERVERS+=("$1")
  user_tmux "$1" -f "$WORK/tmux.conf" new-session -d -s "$2" -x 80 -y 25 "$3"
}
user_screen() { user_tmux "$1" capture-pane -p -t "$2"; }
user_sees() { user_screen "$1" "$3" | grep -F -- "$2" >/dev/null; }
end_user_servers() {
  local user
  for user in "${USER_SERVERS[@]}"; do user_tmux "$user" kill-server 2>/dev/null; done
  USER_SERVERS=()
}

# watch_as USER FOLDER EVENTS SCRIPT: USER watches FOLDER for EVENTS (an
# inotify watcher), and SCRIPT runs in FOLDER as USER for each event, with
# $event and $name set; it returns once the watches are set. stop_watcher
# ends both, and so should each test's cleanup.
WATCH_PID="" ACT_PID=""
watch_as() {
  local user=$1 folder=$2 events=$3 script=$4
  rm -f "$WORK/events" "$WORK/watch.err"
  mkfifo -m 666 "$WORK/events"
  as_exec "$user" inotifywait -m -e "$events" --format '%e %f' "$folder" >"$WORK/events" 2>"$WORK/watch.err" &
  WATCH_PID=$!
  as_exec "$user" sh -c 'cd "$1" || exit 1
    while read -r event name; do
      '"$script"'
    done' sh "$folder" <"$WORK/events" &
  ACT_PID=$!
  wait_for grep -q "Watches established" "$WORK/watch.err" || stop "the watcher did not start"
}
stop_watcher() {
  local pid
  for pid in $WATCH_PID $ACT_PID; do
    kill_own "$pid"
    wait "$pid" 2>/dev/null
  done
  WATCH_PID="" ACT_PID=""
}
