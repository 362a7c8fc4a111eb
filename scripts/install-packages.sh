#!/bin/sh
# Installs the Debian packages named in the list file $1 (one a line) that are missing.
set -eu
missing=""
for p in $(cat "$1"); do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi
