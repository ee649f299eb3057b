#!/usr/bin/env bash
# Installs the Debian packages that building and testing Orvane needs, only
# those that are missing. Runs as root (or through sudo when it is there).
set -euo pipefail

required=(cmake g++ make libgtest-dev libopenmpi-dev openmpi-bin libpng-dev liblapack-dev libblas-dev)
optional=(ccache)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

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
    echo "setup: missing packages ${missing[*]} ${missing_opt[*]}; run as root to install them" >&2
    [ ${#missing[@]} -eq 0 ] && exit 0 || exit 1
  fi
fi

export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${missing[*]} ${missing_opt[*]}"
$SUDO apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# ccache only speeds up rebuilds; the build works without it.
if [ ${#missing_opt[@]} -gt 0 ]; then
  $SUDO apt-get install -y -qq --no-install-recommends "${missing_opt[@]}" || echo "setup: ${missing_opt[*]} not installed (optional)"
fi
