#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: only
# missing packages are installed, so a second run costs a dpkg query.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  juce-modules-source
  libxrandr-dev libxinerama-dev libxcursor-dev libfreetype-dev libpng-dev libjpeg-dev
  libgtest-dev libcli11-dev
  libxxhash-dev
  libsndfile1-dev
  nlohmann-json3-dev
  libsqlite3-dev
  sox
  fonts-dejavu-core
  xvfb xauth
  libxtst-dev
  python3 python3-jsonschema
  xdg-utils
  desktop-file-utils appstream lintian man-db groff-base bash-completion dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
