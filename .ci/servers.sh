#!/usr/bin/env bash
# Private PostgreSQL and MariaDB servers on loopback for the db-labelled tests,
# plus test-local ODBC ini files with one data source per engine.
#
#   .ci/servers.sh start   start (or reuse) the servers; prints only `export` lines
#   .ci/servers.sh stop    stop the servers started by `start`
#
# Everything lives below $VBX_SERVERS_DIR (default /tmp/vbx-servers-<uid>); logs
# go to $VBX_SERVERS_DIR/servers.log. The test password is made at random on the
# first start and kept in the state folder, so a second `start` prints the same.
#
# Ports: VBX_PG_TEST_PORT and VBX_MY_TEST_PORT, when set, are used as they are.
# Otherwise a running server of this state folder keeps its port, and a server that
# has to start takes the port it had last time or the default (55432, 53306) unless
# something else listens there; then the next free port above the default. The
# export lines name the ports in use.
set -euo pipefail

BASE=${VBX_SERVERS_DIR:-/tmp/vbx-servers-$(id -u)}
PG_DEFAULT_PORT=55432
MY_DEFAULT_PORT=53306
PG_PORT=${VBX_PG_TEST_PORT:-}
MY_PORT=${VBX_MY_TEST_PORT:-}
TEST_USER=vbx_test
TEST_DB=vbx_test
LOG=$BASE/servers.log

log() { mkdir -p "$BASE"; printf '%s %s\n' "$(date '+%H:%M:%S')" "$*" >>"$LOG"; }
# A failed start still prints one export line, so the db tests fail with this
# message instead of skipping as if no servers had been asked for.
fail() {
  log "ERROR: $*"
  echo "servers.sh: $* (see $LOG)" >&2
  printf 'export VBX_SERVERS_ERROR=%q\n' "$* (see $LOG)"
  exit 1
}

# Whether anything listens on TCP port $1 (any address, so a bind to 127.0.0.1 would fail).
port_busy() {
  local port=$1
  if command -v ss >/dev/null 2>&1; then
    [ -n "$(ss -Htln "sport = :$port" 2>/dev/null)" ] && return 0
  fi
  # Without ss, or to catch what ss does not show: does anything answer on loopback?
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null
}

# The port a server that is about to start takes: the one recorded in state file $1
# (else default $2) when it is free, else the first free port above the default.
choose_port() {
  local state=$1 default=$2 port
  port=$(cat "$state" 2>/dev/null || true)
  case "$port" in ''|*[!0-9]*) port=$default ;; esac
  if ! port_busy "$port"; then
    echo "$port"
    return 0
  fi
  log "port $port is in use by another program"
  for port in $(seq $((default + 1)) $((default + 200))); do
    port_busy "$port" || { echo "$port"; return 0; }
  done
  return 1
}

# Runs a command as the unprivileged owner of a server's files when we are root.
as_owner() {
  local owner=$1; shift
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}

pg_bindir() {
  local d
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    [ -x "$d/initdb" ] && { echo "$d"; return 0; }
  done
  d=$(dirname "$(command -v initdb 2>/dev/null || echo /nonexistent/initdb)")
  [ -x "$d/initdb" ] && { echo "$d"; return 0; }
  return 1
}

password() {
  local f=$BASE/password
  if [ ! -s "$f" ]; then
    # Letters and digits only: the value goes into shell export lines and SQL literals.
    tr -dc 'A-Za-z0-9' </dev/urandom | head -c 24 >"$f" || true
    chmod 600 "$f"
  fi
  cat "$f"
}

# ---------------------------------------------------------------- PostgreSQL
pg_owner() { if [ "$(id -u)" -eq 0 ]; then echo postgres; else id -un; fi; }

pg_running() {
  local bin=$1
  [ -f "$BASE/pg/data/postmaster.pid" ] || return 1
  as_owner "$(pg_owner)" "$bin/pg_ctl" -D "$BASE/pg/data" status >/dev/null 2>&1
}

pg_start() {
  local bin owner pw
  bin=$(pg_bindir) || fail "PostgreSQL server binaries not found (package postgresql)"
  owner=$(pg_owner)
  id "$owner" >/dev/null 2>&1 || fail "user $owner does not exist"
  pw=$(password)
  mkdir -p "$BASE/pg"
  [ "$(id -u)" -eq 0 ] && chown "$owner" "$BASE/pg"
  if [ ! -f "$BASE/pg/data/PG_VERSION" ]; then
    rm -rf "$BASE/pg/data" "$BASE/pg/run"
    log "initdb into $BASE/pg/data"
    as_owner "$owner" "$bin/initdb" -D "$BASE/pg/data" -U postgres -E UTF8 --locale=C.UTF-8 \
      --auth-local=trust --auth-host=scram-sha-256 >>"$LOG" 2>&1 \
      || as_owner "$owner" "$bin/initdb" -D "$BASE/pg/data" -U postgres -E UTF8 --locale=C \
      --auth-local=trust --auth-host=scram-sha-256 >>"$LOG" 2>&1 \
      || fail "initdb failed"
  fi
  as_owner "$owner" mkdir -p "$BASE/pg/run"
  if pg_running "$bin"; then
    # Ours, already up: the port it listens on (line 4 of its lock file).
    [ -n "$PG_PORT" ] || PG_PORT=$(sed -n 4p "$BASE/pg/data/postmaster.pid")
  else
    if [ -z "$PG_PORT" ]; then
      PG_PORT=$(choose_port "$BASE/pg/port" "$PG_DEFAULT_PORT") || fail "no free port for PostgreSQL"
    fi
    # A server killed without shutdown leaves its lock files behind.
    rm -f "$BASE/pg/data/postmaster.pid" "$BASE"/pg/run/.s.PGSQL.*
    log "starting PostgreSQL on 127.0.0.1:$PG_PORT"
    as_owner "$owner" "$bin/pg_ctl" -D "$BASE/pg/data" -l "$BASE/pg/server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -p $PG_PORT -c unix_socket_directories=$BASE/pg/run -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=100 -c max_locks_per_transaction=256" \
      start >>"$LOG" 2>&1 || fail "PostgreSQL did not start"
  fi
  case "$PG_PORT" in ''|*[!0-9]*) fail "the port of the running PostgreSQL is not known" ;; esac
  echo "$PG_PORT" >"$BASE/pg/port"
  local psql=( "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$BASE/pg/run" -p "$PG_PORT" -U postgres -d postgres )
  local i
  for i in $(seq 1 60); do
    as_owner "$owner" "${psql[@]}" -c 'SELECT 1' >/dev/null 2>&1 && break
    sleep 1
  done
  as_owner "$owner" "${psql[@]}" >>"$LOG" 2>&1 <<SQL || fail "PostgreSQL test user set-up failed"
DO \$\$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '$TEST_USER') THEN
    CREATE ROLE $TEST_USER LOGIN;
  END IF;
END \$\$;
ALTER ROLE $TEST_USER WITH LOGIN PASSWORD '$pw';
SQL
  if ! as_owner "$owner" "${psql[@]}" -At -c "SELECT 1 FROM pg_database WHERE datname = '$TEST_DB'" | grep -q 1; then
    as_owner "$owner" "${psql[@]}" -c "CREATE DATABASE $TEST_DB OWNER $TEST_USER ENCODING 'UTF8' TEMPLATE template0" >>"$LOG" 2>&1 \
      || fail "CREATE DATABASE failed on PostgreSQL"
  fi
}

pg_stop() {
  local bin
  bin=$(pg_bindir) || return 0
  if pg_running "$bin"; then
    log "stopping PostgreSQL"
    as_owner "$(pg_owner)" "$bin/pg_ctl" -D "$BASE/pg/data" -m fast -w -t 60 stop >>"$LOG" 2>&1 || true
  fi
}

# ------------------------------------------------------------------- MariaDB
my_server() { command -v mariadbd || command -v mysqld || ls /usr/sbin/mariadbd /usr/sbin/mysqld 2>/dev/null | head -n1; }
my_client() { command -v mariadb || command -v mysql; }
my_admin() { command -v mariadb-admin || command -v mysqladmin; }

my_running() {
  [ -S "$BASE/my/run/mysqld.sock" ] || return 1
  "$(my_admin)" --no-defaults --socket="$BASE/my/run/mysqld.sock" -uroot ping >/dev/null 2>&1
}

my_start() {
  local server client install pw owner
  server=$(my_server); [ -n "$server" ] || fail "MariaDB server not found (package mariadb-server)"
  client=$(my_client); [ -n "$client" ] || fail "MariaDB client not found (package mariadb-client)"
  install=$(command -v mariadb-install-db || command -v mysql_install_db) || fail "mariadb-install-db not found"
  pw=$(password)
  if [ "$(id -u)" -eq 0 ]; then owner=mysql; else owner=$(id -un); fi
  mkdir -p "$BASE/my/run"
  [ "$(id -u)" -eq 0 ] && chown -R "$owner" "$BASE/my"
  if [ ! -d "$BASE/my/data/mysql" ]; then
    rm -rf "$BASE/my/data"
    log "mariadb-install-db into $BASE/my/data"
    local userarg=()
    [ "$(id -u)" -eq 0 ] && userarg=(--user="$owner")
    "$install" --no-defaults --datadir="$BASE/my/data" "${userarg[@]}" --skip-test-db \
      --auth-root-authentication-method=socket >>"$LOG" 2>&1 || fail "mariadb-install-db failed"
  fi
  if my_running; then
    # Ours, already up: ask it for its port.
    [ -n "$MY_PORT" ] || MY_PORT=$("$client" --no-defaults --socket="$BASE/my/run/mysqld.sock" -uroot -N -B -e 'SELECT @@port' 2>>"$LOG" || true)
  else
    if [ -z "$MY_PORT" ]; then
      MY_PORT=$(choose_port "$BASE/my/port" "$MY_DEFAULT_PORT") || fail "no free port for MariaDB"
    fi
    rm -f "$BASE/my/run/mysqld.sock" "$BASE/my/run/mysqld.sock.lock" "$BASE/my/run/mysqld.pid"
    log "starting MariaDB on 127.0.0.1:$MY_PORT"
    local userarg=()
    [ "$(id -u)" -eq 0 ] && userarg=(--user="$owner")
    # setsid + nohup: the server outlives this script and ignores the caller's signals.
    setsid nohup "$server" --no-defaults --datadir="$BASE/my/data" "${userarg[@]}" \
      --socket="$BASE/my/run/mysqld.sock" --pid-file="$BASE/my/run/mysqld.pid" \
      --port="$MY_PORT" --bind-address=127.0.0.1 --skip-name-resolve \
      --log-error="$BASE/my/server.log" --character-set-server=utf8mb4 \
      --collation-server=utf8mb4_unicode_ci --innodb-flush-log-at-trx-commit=0 \
      --innodb-doublewrite=0 --skip-log-bin >/dev/null 2>&1 </dev/null &
    local i
    for i in $(seq 1 60); do
      my_running && break
      sleep 1
    done
    my_running || fail "MariaDB did not start"
  fi
  case "$MY_PORT" in ''|*[!0-9]*) fail "the port of the running MariaDB is not known" ;; esac
  echo "$MY_PORT" >"$BASE/my/port"
  "$client" --no-defaults --socket="$BASE/my/run/mysqld.sock" -uroot >>"$LOG" 2>&1 <<SQL || fail "MariaDB test user set-up failed"
CREATE DATABASE IF NOT EXISTS $TEST_DB CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
CREATE USER IF NOT EXISTS '$TEST_USER'@'%' IDENTIFIED BY '$pw';
ALTER USER '$TEST_USER'@'%' IDENTIFIED BY '$pw';
GRANT ALL PRIVILEGES ON $TEST_DB.* TO '$TEST_USER'@'%';
GRANT ALL PRIVILEGES ON \`${TEST_DB}\\_%\`.* TO '$TEST_USER'@'%' WITH GRANT OPTION;
GRANT CREATE USER ON *.* TO '$TEST_USER'@'%';
FLUSH PRIVILEGES;
SQL
}

my_stop() {
  if my_running; then
    log "stopping MariaDB"
    "$(my_admin)" --no-defaults --socket="$BASE/my/run/mysqld.sock" -uroot shutdown >>"$LOG" 2>&1 || true
    local i
    for i in $(seq 1 30); do
      [ -S "$BASE/my/run/mysqld.sock" ] || break
      sleep 1
    done
  fi
  if [ -f "$BASE/my/run/mysqld.pid" ]; then
    local pid
    pid=$(cat "$BASE/my/run/mysqld.pid" 2>/dev/null || true)
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  fi
}

# ---------------------------------------------------------------------- ODBC
odbc_files() {
  local dir=$BASE/odbc
  mkdir -p "$dir"
  if [ -f /etc/odbcinst.ini ]; then
    cp /etc/odbcinst.ini "$dir/odbcinst.ini"
  else
    : >"$dir/odbcinst.ini"
  fi
  cat >"$dir/odbc.ini" <<INI
[vbx_sqlite]
Description=Velobrix test SQLite file
Driver=SQLite3
Database=$dir/odbc_fixture.db

[vbx_pg]
Description=Velobrix test PostgreSQL
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$PG_PORT
Database=$TEST_DB
BoolsAsChar=0
TextAsLongVarchar=1

[vbx_my]
Description=Velobrix test MariaDB
Driver=MariaDB Unicode
Server=127.0.0.1
Port=$MY_PORT
Database=$TEST_DB
INI
}

# ---------------------------------------------------------------------- main
case "${1:-}" in
  start)
    mkdir -p "$BASE"
    chmod 755 "$BASE"
    : >>"$LOG"
    log "start (uid $(id -u))"
    pg_start
    my_start
    odbc_files
    pw=$(password)
    cat <<EOF
export VBX_PG_HOST=127.0.0.1 VBX_PG_PORT=$PG_PORT VBX_PG_USER=$TEST_USER VBX_PG_PASSWORD=$pw VBX_PG_DB=$TEST_DB VBX_PG_SOCKET=$BASE/pg/run
export VBX_MY_HOST=127.0.0.1 VBX_MY_PORT=$MY_PORT VBX_MY_USER=$TEST_USER VBX_MY_PASSWORD=$pw VBX_MY_DB=$TEST_DB
export ODBCSYSINI=$BASE/odbc ODBCINI=$BASE/odbc/odbc.ini
export VBX_ODBC_SQLITE_DSN=vbx_sqlite VBX_ODBC_SQLITE_DB=$BASE/odbc/odbc_fixture.db VBX_ODBC_PG_DSN=vbx_pg VBX_ODBC_MY_DSN=vbx_my
EOF
    log "started"
    ;;
  stop)
    [ -d "$BASE" ] || exit 0
    log "stop"
    my_stop
    pg_stop
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
