#!/usr/bin/env bash
# Runs one desktop-program test command the way every app test runs: on the
# offscreen platform, with a home and configuration folder of its own (a
# fresh settings store), inside a private network namespace so that the
# network engine the main window enables searches no real interface.
set -uo pipefail
home=$(mktemp -d "${TMPDIR:-/tmp}/vandrel-app-test.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run"
export QT_QPA_PLATFORM=offscreen
# Leak checks (sanitizer builds) leave out what Qt's offscreen platform keeps.
here=$(dirname "$(readlink -f "$0")")
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Thread checks (ThreadSanitizer trees) leave out what Qt's own locks order.
export TSAN_OPTIONS="suppressions=$here/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
if unshare -n true 2>/dev/null; then
    unshare -n "$@"
elif unshare -rn true 2>/dev/null; then
    unshare -rn "$@"
else
    echo "run_isolated: cannot make a private network namespace (unshare -n)" >&2
    exit 1
fi
