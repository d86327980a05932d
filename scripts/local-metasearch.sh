#!/usr/bin/env bash
# Your own metasearch on this machine, for the "Local metasearch" row of
# Tools > Search Sources: Debian's searx package, answering on 127.0.0.1 only,
# with its JSON format on.
#
#   scripts/local-metasearch.sh start    installs searx when it is missing (apt-get, as root
#                                        or through sudo), starts it in the background, and
#                                        waits until it answers
#   scripts/local-metasearch.sh stop     stops the one that start started
#   scripts/local-metasearch.sh status   says whether it runs, and where (exit status 3: it does not)
#   scripts/local-metasearch.sh run      runs it in the foreground until it is stopped
#
# It answers at http://127.0.0.1:8888/search?q={query}&format=json. Nothing
# starts it but you; it runs until stop (or the end of your session).
#
# Settings (environment):
#   QUORVANE_METASEARCH_PORT     the port, 8888 unless set
#   QUORVANE_METASEARCH_DIR      where its settings, log and process id are kept,
#                                ~/.local/state/quorvane/local-metasearch unless set
#   QUORVANE_METASEARCH_ENGINES  a file with the "engines:" section to use instead of the
#                                engines of Debian's example settings (the search services
#                                searx asks; those are other people's services too)
set -euo pipefail

port=${QUORVANE_METASEARCH_PORT:-8888}
state=${QUORVANE_METASEARCH_DIR:-${XDG_STATE_HOME:-$HOME/.local/state}/quorvane/local-metasearch}
settings=$state/settings.yml
pid_file=$state/searx.pid
log_file=$state/searx.log
example=/usr/share/doc/searx/examples/settings.yml
address="http://127.0.0.1:$port/search?q={query}&format=json"

say() { printf '%s\n' "$*" >&2; }

install_searx() {
    command -v searx-run >/dev/null && [ -f "$example" ] && return 0
    local as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    say "Installing Debian's searx package..."
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends searx
}

# Debian's example settings with the server bound to 127.0.0.1 on the port,
# the JSON format on and a secret of its own; the engines from the given
# file's "engines:" section when there is one. YAML anchors are resolved on
# reading, so the engines may be moved on their own.
write_settings() {
    mkdir -p "$state"
    chmod 700 "$state"
    python3 - "$example" "$settings" "$port" "${QUORVANE_METASEARCH_ENGINES:-}" <<'EOF'
import secrets, sys, yaml
example, target, port, engines = sys.argv[1:5]
with open(example) as f:
    settings = yaml.safe_load(f)
if engines:
    with open(engines) as f:
        settings["engines"] = yaml.safe_load(f)["engines"]
settings["server"].update(port=int(port), bind_address="127.0.0.1", secret_key=secrets.token_hex(16),
                          base_url=False, image_proxy=False)
settings["general"]["debug"] = False
# searx 1.1 always answers format=json; later versions need it listed.
settings["search"]["formats"] = ["html", "json"]
with open(target, "w") as f:
    f.write("# Written by scripts/local-metasearch.sh each time it starts searx.\n")
    yaml.safe_dump(settings, f, sort_keys=False)
EOF
}

# The process id of the searx that start started, when it still runs.
running_pid() {
    [ -f "$pid_file" ] || return 1
    local pid
    pid=$(cat "$pid_file")
    [[ $pid =~ ^[0-9]+$ ]] || return 1
    # A process id is used again once its process has ended: it must still be searx.
    tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -q 'searx-run' || return 1
    printf '%s\n' "$pid"
}

answers() {
    python3 - "$port" <<'EOF'
import sys, urllib.request
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
try:
    with opener.open("http://127.0.0.1:%s/healthz" % sys.argv[1], timeout=2) as reply:
        sys.exit(0 if reply.status == 200 else 1)
except Exception:
    sys.exit(1)
EOF
}

run_searx() {
    # Its engines are asked directly, never through a proxy, for 127.0.0.1 and the like.
    export SEARX_SETTINGS_PATH=$settings NO_PROXY=127.0.0.1,localhost no_proxy=127.0.0.1,localhost
    exec searx-run
}

case ${1:-} in
start)
    if pid=$(running_pid); then
        say "The local metasearch already runs (process $pid) at $address"
        exit 0
    fi
    install_searx
    mkdir -p "$state"
    chmod 700 "$state"
    # A session of its own, so that stop ends it with whatever it started.
    setsid "$0" run >"$log_file" 2>&1 </dev/null &
    started=$!
    echo "$started" >"$pid_file"
    for _ in $(seq 1 60); do
        if answers; then
            say "The local metasearch answers at $address"
            say "Turn on the \"Local metasearch\" row in Tools > Search Sources, and Try it."
            exit 0
        fi
        kill -0 "$started" 2>/dev/null || break
        sleep 0.5
    done
    say "The local metasearch did not answer; its log is $log_file"
    "$0" stop || true
    exit 1
    ;;
stop)
    if ! pid=$(running_pid); then
        say "The local metasearch does not run."
        rm -f "$pid_file"
        exit 0
    fi
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid"
    for _ in $(seq 1 20); do
        running_pid >/dev/null || break
        sleep 0.5
    done
    if running_pid >/dev/null; then
        kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid"
    fi
    rm -f "$pid_file"
    say "The local metasearch was stopped."
    ;;
status)
    if pid=$(running_pid); then
        say "The local metasearch runs (process $pid) at $address"
        exit 0
    fi
    say "The local metasearch does not run; start it with: $0 start"
    exit 3
    ;;
run)
    install_searx
    write_settings
    run_searx
    ;;
*)
    say "Usage: $0 start|stop|status|run"
    exit 2
    ;;
esac
