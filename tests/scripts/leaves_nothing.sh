#!/usr/bin/env bash
# Runs a test program (the arguments) and checks that it leaves nothing in the temporary
# folder. Where the system lets an ordinary user have a private /tmp, the program gets an
# empty one, so a path written into the code is caught too; elsewhere it gets an empty
# TMPDIR of its own.
set -euo pipefail
if unshare -rm true 2>/dev/null; then
  exec unshare -rm bash -c '
    mount -t tmpfs none /tmp
    env -u XDG_RUNTIME_DIR -u TMPDIR "$@" >/dev/null
    left=$(ls -A /tmp)
    [ -z "$left" ] || { echo "left behind in /tmp: $left"; exit 1; }' leaves_nothing "$@"
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/brookwave-leftovers-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
env -u XDG_RUNTIME_DIR TMPDIR="$tmp" "$@" >/dev/null
left=$(ls -A "$tmp")
[ -z "$left" ] || { echo "left behind in TMPDIR: $left"; exit 1; }
