#!/usr/bin/env bash
# Sets everything up, builds, and starts the program. Arguments go to the
# program, e.g.: scripts/run.sh --batch --verbose
#
# The program starts in the per-user folder $XDG_DATA_HOME/Quorvane
# (~/.local/share/Quorvane), beside its report, as the desktop entry starts
# it, so both use the one history QVN.mdb there (--folder DIR chooses another).
#
# scripts/run.sh --demo [ARGUMENTS...] runs it instead against the demo web
# on 127.0.0.1, with settings, history and report of the demo's own under
# $XDG_DATA_HOME/Quorvane-demo; the user's own are never touched. With
# --demo --modern-web it searches the modern web: the demo web serves https
# with a certificate of a demo CA that only the demo's settings trust.
set -euo pipefail
cd "$(dirname "$0")/.."

demo=0
if [ "${1:-}" = --demo ]; then
    demo=1
    shift
fi

scripts/setup.sh
build_dir=$(scripts/build.sh | tail -n 1)
bin_dir="$PWD/$build_dir/bin"

# Whether the arguments open the window (not --batch, --help, --paths...).
opens_window() {
    local argument
    for argument in "$@"; do
        case "$argument" in
        --batch | --help | -h | --version | --paths | --schedule | --schedule=*) return 1 ;;
        esac
    done
    return 0
}

# Without a display the window runs on a virtual one of its own (xvfb-run
# comes with the packages above), so the first start works there too.
on_display=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ] &&
    opens_window "$@"; then
    echo "No display: running on a virtual display (xvfb-run)" >&2
    on_display=(xvfb-run -a)
fi

if [ "$demo" = 1 ]; then
    exec "${on_display[@]}" "$bin_dir/quorvane-demo" "$@"
fi

exec "${on_display[@]}" "$bin_dir/quorvane" --user-folder "$@"
