#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, and only
# those that are missing, so a second run costs nothing.
#
# The shipped DLLs are 32-bit and this machine's kernel may run no 32-bit
# code, so their tests run under 32-bit Wine emulated by qemu-user. That needs
# the i386 architecture in dpkg; nothing else on the machine is changed (no
# binfmt registration: tools/wine32 starts the loader through qemu itself).
set -euo pipefail
packages=(
  cmake make g++ clang libclang-rt-14-dev googletest
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686
  binutils-mingw-w64-x86-64
  wine64 xvfb xauth libgl1-mesa-dri
  libstb-dev fonts-dejavu-core
  libfftw3-dev  # only the native transform benchmark links it, never a DLL
  zip unzip     # ./run release packs the archive; its check lists and unpacks it
  imagemagick  # the demo gallery's animations and its check
  # The 32-bit half: qemu-user, Wine's 32-bit loader, Mesa for OpenGL, and
  # the X libraries that wine32 only recommends but that display-mode changes
  # (DirectDraw's 640x480x8) need.
  qemu-user-static wine32:i386 libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386
  libxrandr2:i386 libxxf86vm1:i386 libxrender1:i386 libxi6:i386
  libxcursor1:i386 libxinerama1:i386 libxcomposite1:i386
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx i386 ||
  "${sudo_cmd[@]}" dpkg --add-architecture i386
"${sudo_cmd[@]}" apt-get update -qq
if ! "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
  still=()
  for p in "${missing[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || still+=("$p")
  done
  echo "deps.sh: could not install: ${still[*]}" >&2
  echo "deps.sh: the build and the tests need every one of them (the i386 ones run the shipped 32-bit DLLs)" >&2
  exit 1
fi
