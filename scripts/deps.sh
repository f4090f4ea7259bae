#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  clang-16 clang-tidy-16 libc++-16-dev libc++abi-16-dev libclang-rt-16-dev
  nlohmann-json3-dev libsqlite3-dev sqlite3 libgtest-dev libgmock-dev
  libvips-dev libvips-tools imagemagick libicu-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev
  libzstd-dev libbz2-dev liblzma-dev zlib1g-dev libisal-dev
  libcurl4-openssl-dev ca-certificates libcpp-httplib-dev libssl-dev xdg-utils file
  xvfb xauth dbus dbus-x11 webkit2gtk-driver xdotool python3-gi gir1.2-gtk-3.0
  libarchive-tools p7zip-full zip unzip zstd librsvg2-bin fonts-noto-color-emoji time
  nodejs npm
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node may come from outside Debian (nvm, NodeSource); accept any node >= 18 with npm.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
fi
filtered=()
for p in "${missing[@]}"; do [ -n "$p" ] && filtered+=("$p"); done

if [ ${#filtered[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${filtered[@]}"
fi
