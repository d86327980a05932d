#!/usr/bin/env bash
# Sets everything up, builds, and saves pictures of the window into docs/, on
# a virtual display: the six tabs, the splash, the About box and the Tools
# menu's dialogs on sample settings, then the Results tab filled by three
# searches of the demo web (in a folder of its own) and the save dialog.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
build_dir=$(scripts/build.sh | tail -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
display=(xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96")

# Runs a command with HOME an empty /home/pat where a private mount of /home
# is allowed (and neither this tree nor the work folder lies below it), so
# the pictures show no folder of this machine; elsewhere in a temporary home.
in_sample_home() {
    if [[ $PWD != /home/* && $work != /home/* ]] && unshare -rm true 2>/dev/null; then
        unshare -rm sh -c 'mount -t tmpfs tmpfs /home && mkdir /home/pat && HOME=/home/pat exec "$@"' sh "$@"
    else
        mkdir -p "$work/pat"
        HOME="$work/pat" "$@"
    fi
}

in_sample_home "${display[@]}" "$PWD/$build_dir/tools/quorvane_screenshots" "$PWD/docs"

for round in 1 2 3; do
    XDG_DATA_HOME="$work/home" "$build_dir/bin/quorvane-demo" --batch >/dev/null 2>&1
done
demo="$work/home/Quorvane-demo"
results=(env XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data"
    "${display[@]}" "$PWD/$build_dir/tools/quorvane_screenshots" "$PWD/docs" --results)
# The save dialog opens in the sample home too.
cd "$demo/data/Quorvane"
in_sample_home "${results[@]}"
