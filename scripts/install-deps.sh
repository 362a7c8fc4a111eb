#!/bin/sh
# Installs what the build and the tests need from Debian, when it is missing.
set -eu
here=$(dirname "$0")
sh "$here/install-packages.sh" "$here/packages.txt"
# The tests switch LC_TIME to German to check the date order taken from the locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen 2>/dev/null || true
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null 2>&1 || true
fi
# Tests where permissions matter run again as this ordinary user.
if ! id stampra-test >/dev/null 2>&1; then
  useradd --create-home --shell /bin/sh stampra-test 2>/dev/null || true
fi
