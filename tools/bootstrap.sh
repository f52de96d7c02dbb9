#!/usr/bin/env bash
# Installs the Debian packages this project builds, tests and runs with.
# Safe to run again: it asks apt only for what is missing.
set -euo pipefail

packages=(
  # toolchain and tests
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  # the fuzz targets: clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-dev
  # engine libraries
  libglm-dev nlohmann-json3-dev libbullet-dev libsdl2-dev
  libepoxy-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libpng-dev
  # the immediate-mode GUI's drawing and text layout in the window
  libimgui-dev
  # text: the font reader and the fonts
  libfreetype-dev fonts-dejavu-core
  # speech: the offline recognizer, its English model, a voice for test audio
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us flite
  # playing the desktop demo in a window on a virtual display (tools/play_demo.sh)
  xvfb xdotool imagemagick
  # speech: the front end ahead of the decoder, and sox for the noisy test audio
  libspeexdsp-dev sox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "bootstrap: installing ${missing[*]}" >&2
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
