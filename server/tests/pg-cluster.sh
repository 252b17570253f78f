#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the server's tests: a temporary folder,
# initdb and pg_ctl as an unprivileged user (PostgreSQL refuses to run as
# root: under root the folder goes to the system user qv-pgtest), listening
# on a free port of 127.0.0.1 only.
# Usage: pg-cluster.sh start STATE_FILE   (writes the folder and the address there)
#        pg-cluster.sh stop STATE_FILE    (stops the cluster, removes the folder)
#        pg-cluster.sh pause|resume STATE_FILE  (the database goes down / comes back)
set -euo pipefail
cmd=$1
state=$2

bindir() {
    local d
    d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
    [ -n "$d" ] && [ -x "$d/initdb" ] && echo "$d"
}

as_user() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u qv-pgtest -- "$@"
    else
        "$@"
    fi
}

case "$cmd" in
start)
    if ! bindir >/dev/null; then
        echo "pg-cluster: installing Debian's postgresql" >&2
        if [ "$(id -u)" -ne 0 ]; then
            echo "pg-cluster: need root to install postgresql: apt-get install -y postgresql" >&2
            exit 1
        fi
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends postgresql >&2
    fi
    bin=$(bindir)
    if [ "$(id -u)" -eq 0 ] && ! id qv-pgtest >/dev/null 2>&1; then
        useradd --system --no-create-home --shell /usr/sbin/nologin qv-pgtest
    fi
    dir=$(mktemp -d /tmp/qv-pg.XXXXXX)
    chmod 700 "$dir"
    [ "$(id -u)" -eq 0 ] && chown qv-pgtest "$dir"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    as_user "$bin/initdb" -D "$dir/data" -U qv --auth=trust -E UTF8 --no-sync >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log" >&2; exit 1; }
    as_user "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c max_connections=200" \
        start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    printf '%s\n%s\n%s\n%s\n' "$dir" "postgresql://qv@127.0.0.1:$port/postgres" "$bin" "$port" >"$state"
    echo "pg-cluster: up on 127.0.0.1:$port in $dir"
    ;;
pause)
    as_user "$(sed -n 3p "$state")/pg_ctl" -D "$(sed -n 1p "$state")/data" -m immediate -w stop >/dev/null
    ;;
resume)
    dir=$(sed -n 1p "$state")
    port=$(sed -n 4p "$state")
    as_user "$(sed -n 3p "$state")/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c max_connections=200" \
        start >/dev/null
    ;;
stop)
    [ -f "$state" ] || exit 0
    dir=$(sed -n 1p "$state")
    bin=$(sed -n 3p "$state")
    as_user "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$dir" "$state"
    echo "pg-cluster: removed $dir"
    ;;
*)
    echo "usage: pg-cluster.sh start|stop STATE_FILE" >&2
    exit 2
    ;;
esac
