#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Orvalis.
# Idempotent: only packages that are missing are installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-serialport-dev qt6-svg-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-qpa-plugins qt6-translations-l10n
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-libav gstreamer1.0-alsa gstreamer1.0-gl
  portaudio19-dev libsndfile1-dev libsamplerate0-dev libasound2-dev
  librtmidi-dev libftdi1-dev libusb-1.0-0-dev libjack-jackd2-dev
  libbenchmark-dev
  openssl  # self-signed certificates for the update-check tests
  ffmpeg sox jackd2 xvfb xauth xdotool imagemagick fonts-dejavu-core alsa-utils iproute2 util-linux
  tshark  # an independent Art-Net dissector for the DMX output tests
  liblo-tools  # oscsend and oscdump, an independent OSC peer for the OSC tests
  jq python3  # independent readers of the running-order JSON and CSV exports
  libxcb-damage0-dev  # the outside clock of bench/startup_clock.sh
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "[install-deps] all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "[install-deps] installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to enable real-time priority: answer no.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections 2>/dev/null || true
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
