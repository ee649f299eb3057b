#!/usr/bin/env bash
# Installs the Debian packages that building and testing Orvane needs, only
# those that are missing. Runs as root (or through sudo when it is there).
#
# Another package manager at work (an upgrade, a second apt-get) holds the
# package locks; the script then waits for them, up to 10 minutes, instead
# of failing. The package lists are updated only when a missing required
# package is not known to them, so a machine that has every required
# package needs no network. An optional tool that cannot be installed is
# skipped with a one-line note.
set -euo pipefail

# python3 runs the reader of the output files in the program tests
# (tests/tools/read_output.py); a fresh Debian system has none.
required=(cmake g++ make libgtest-dev libopenmpi-dev openmpi-bin libpng-dev liblapack-dev libblas-dev python3)
# ccache only speeds up rebuilds; the build works without it.
optional=(ccache)

# (grep reads all of its input: with pipefail, a grep -q that stops at the
# first match would fail the pipeline through the writer's broken pipe.)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep "install ok installed" > /dev/null; }
# The package lists on this machine offer a version of the package.
known() { apt-cache policy "$1" 2>/dev/null | grep "Candidate: [^(]" > /dev/null; }

missing=()
for p in "${required[@]}"; do installed "$p" || missing+=("$p"); done
missing_opt=()
for p in "${optional[@]}"; do installed "$p" || missing_opt+=("$p"); done

if [ ${#missing[@]} -eq 0 ] && [ ${#missing_opt[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    if [ ${#missing[@]} -gt 0 ]; then
      echo "setup: missing packages ${missing[*]}; run as root to install them" >&2
      exit 1
    fi
    echo "setup: ${missing_opt[*]} not installed (optional; run as root to install it)"
    exit 0
  fi
fi

export DEBIAN_FRONTEND=noninteractive
lock_wait=600
# The waiting note reaches the terminal even when apt-get's output does not.
exec 3>&1

# apt_get ARGS... : apt-get ARGS, waiting for the locks of another package
# manager. apt-get waits a few seconds for the dpkg locks (install) itself,
# not for the lock of the package lists (update); a refusal for any lock is
# retried here, with a note, until lock_wait seconds have passed.
apt_get() {
  local deadline=$((SECONDS + lock_wait)) out rc said=0
  while :; do
    rc=0
    out="$($SUDO apt-get -o DPkg::Lock::Timeout=5 "$@" 2>&1)" || rc=$?
    if [ $rc -ne 0 ] && grep -Eq "Could not get lock|Unable to acquire|Unable to lock" <<< "$out" && [ $SECONDS -lt $deadline ]; then
      [ $said = 1 ] || echo "setup: another package manager holds the package locks; waiting (at most ${lock_wait} s)" >&3
      said=1
      sleep 2
      continue
    fi
    [ -z "$out" ] || printf '%s\n' "$out"
    return $rc
  done
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  need_update=0
  for p in "${missing[@]}"; do known "$p" || need_update=1; done
  [ $need_update = 0 ] || apt_get update -qq
  if ! apt_get install -y -qq --no-install-recommends "${missing[@]}"; then
    # Lists too old for the archive: update them once and try again.
    [ $need_update = 0 ] || exit 1
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${missing[@]}"
  fi
fi

# Optional tools: only from the package lists at hand (no update for them),
# without retries, and never an error.
for p in "${missing_opt[@]}"; do
  if known "$p" && apt_get install -y -qq --no-install-recommends -o Acquire::Retries=0 \
      -o Acquire::http::Timeout=20 -o Acquire::https::Timeout=20 "$p" > /dev/null 2>&1; then
    echo "setup: installed $p (optional)"
  else
    echo "setup: $p not installed (optional; the build goes on without it)"
  fi
done
