#!/usr/bin/env bash
# Unpacks Debian's s390x builds of the libraries the s390x build links (Xlib,
# XFixes, GoogleTest, MPFR and what they need) into /opt/tonmira-cross/s390x,
# for a host where multiarch cannot install them: multiarch needs
# libc6:s390x at the host's libc6 version, and an archive without the
# security updates' s390x packages has only an older one. The toolchain file
# (cmake/s390x-linux-gnu.cmake) then links against them and runs the
# programs on the cross compiler's own loader and libc.
#   scripts/unpack-cross-libraries.sh s390x
set -euo pipefail
[ "${1:-}" = s390x ] || { echo "usage: $0 s390x" >&2; exit 2; }
root=/opt/tonmira-cross/s390x
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ! dpkg --print-foreign-architectures | grep -qx s390x; then
  $sudo dpkg --add-architecture s390x
  $sudo apt-get update -qq
fi
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
  g++-s390x-linux-gnu qemu-user
[ -e "$root/usr/lib/s390x-linux-gnu/libX11.so" ] && exit 0
downloads=$(mktemp -d)
trap 'rm -rf "$downloads"' EXIT
packages=(libx11-dev libx11-6 libxcb1 libxcb1-dev libxau6 libxau-dev libxdmcp6 libxdmcp-dev
  libbsd0 libmd0 libxfixes3 libxfixes-dev libgtest-dev libmpfr6 libmpfr-dev libgmp10 libgmp-dev
  libgmpxx4ldbl)
(cd "$downloads" && apt-get download "${packages[@]/%/:s390x}")
$sudo mkdir -p "$root"
for deb in "$downloads"/*.deb; do
  $sudo dpkg-deb -x "$deb" "$root"
done
echo "unpacked ${#packages[@]} s390x packages into $root"
