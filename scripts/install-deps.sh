#!/usr/bin/env bash
# Installs every Debian package that building, testing and screenshotting korvid needs.
# Safe to run again: when everything is present it returns without touching apt.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-wayland libqt6svg6 libqt6opengl6-dev
  libgl-dev libxkbcommon-dev libxcb1-dev
  libpcre2-dev nlohmann-json3-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth x11-utils xdotool xclip imagemagick openbox jq python3 weston desktop-file-utils
  fonts-dejavu-core zsh locales
)

# The tests also run under a locale that writes numbers with a decimal comma.
TEST_LOCALE="de_DE.UTF-8"

have_test_locale() {
  locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'
}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

generate_test_locale() {
  have_test_locale && return 0
  echo "generating the locale $TEST_LOCALE"
  if ! grep -q "^$TEST_LOCALE UTF-8" /etc/locale.gen 2>/dev/null; then
    echo "$TEST_LOCALE UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  generate_test_locale
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
echo "installing: ${missing[*]}"
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
generate_test_locale
