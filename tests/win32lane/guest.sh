#!/usr/bin/env bash
# The 32-bit Windows guest: a minimal Debian bookworm with both halves of Wine
# and the tools the end-to-end scripts use, as a kernel, an initrd and an ext4
# root image. These machines' kernel cannot execute 32-bit x86 code; the
# guest's own kernel, under QEMU's software CPU, can.
#
#   guest.sh           print the guest's folder, building it first if needed
#   guest.sh --path    print the folder without building
#
# Built once per machine (about 10 minutes) into the user's cache, outside the
# clone, in a folder named after a hash of this recipe: an edit here builds a
# new guest, anything else reuses the one there. Needs root (debootstrap,
# chroot). The image is never written to afterwards: the lane boots it with
# a throw-away overlay.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

GUEST_SUITE=bookworm
GUEST_MIRROR=${POMELIRA_GUEST_MIRROR:-http://deb.debian.org/debian}
GUEST_PACKAGES=(
  linux-image-amd64 wine64 wine wine32:i386 fonts-wine
  xvfb xdotool x11-utils imagemagick python3 procps
  # What 32-bit Wine loads at run time for windows and text, which
  # --no-install-recommends leaves out: without it a 32-bit program that
  # creates a window ends at once with code 53, while console ones run.
  libx11-6:i386 libxext6:i386 libxrender1:i386 libxrandr2:i386 libxi6:i386 libxcursor1:i386
  libxfixes3:i386 libxinerama1:i386 libxcomposite1:i386 libxxf86vm1:i386 libfreetype6:i386 libfontconfig1:i386
)
GUEST_IMAGE_SIZE=6G

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/pomelira
recipe_hash=$(cat "$here/guest.sh" "$here/guest-boot.sh" | sha256sum | cut -c1-16)
guest_dir=$cache_root/win32-guest-$recipe_hash

if [ "${1:-}" = --path ]; then echo "$guest_dir"; exit 0; fi
if [ -f "$guest_dir/ready" ]; then echo "$guest_dir"; exit 0; fi

log() { echo "[guest] $*" >&2; }
stage_start=$SECONDS
stage() {   # stage NAME: the time since the last stage, into the guest's record
  echo "$1 $((SECONDS - stage_start))" >>"$work/stages.txt"
  log "$1: $((SECONDS - stage_start)) s"
  stage_start=$SECONDS
}

[ "$(id -u)" -eq 0 ] || { log "building the guest needs root (debootstrap, chroot)"; exit 1; }
mkdir -p "$cache_root"
exec 9>"$cache_root/win32-guest.lock"
flock -w 3600 9 || { log "another build of the guest held its lock for an hour"; exit 1; }
if [ -f "$guest_dir/ready" ]; then echo "$guest_dir"; exit 0; fi

work=$guest_dir.work
rootfs=$work/rootfs
mounted=()
unmount_all() {
  local m i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  mounted=()
}
trap unmount_all EXIT
rm -rf "$work"
mkdir -p "$work"

log "debootstrap $GUEST_SUITE from $GUEST_MIRROR into $rootfs"
debootstrap --variant=minbase "$GUEST_SUITE" "$rootfs" "$GUEST_MIRROR" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
stage debootstrap

for m in proc sys dev dev/pts; do
  mount --bind "/$m" "$rootfs/$m"
  mounted+=("$rootfs/$m")
done
echo "deb $GUEST_MIRROR $GUEST_SUITE main" >"$rootfs/etc/apt/sources.list"
# No kernel post-install hook may look for a boot loader or a running system.
printf 'do_symlinks = no\n' >"$rootfs/etc/kernel-img.conf"
in_guest() { chroot "$rootfs" env DEBIAN_FRONTEND=noninteractive LC_ALL=C "$@"; }
in_guest dpkg --add-architecture i386
in_guest apt-get update -qq >"$work/packages.log" 2>&1
in_guest apt-get install -y -qq --no-install-recommends "${GUEST_PACKAGES[@]}" >>"$work/packages.log" 2>&1 ||
  { tail -n 30 "$work/packages.log" >&2; exit 1; }
in_guest apt-get clean
stage packages

install -m 755 "$here/guest-boot.sh" "$rootfs/sbin/pomelira-boot"
echo pomelira-guest >"$rootfs/etc/hostname"
cp "$rootfs"/boot/vmlinuz-* "$work/vmlinuz"
cp "$rootfs"/boot/initrd.img-* "$work/initrd.img"
unmount_all
rm -f "$work/root.img"
truncate -s "$GUEST_IMAGE_SIZE" "$work/root.img"
mkfs.ext4 -q -F -L pomelira-guest -d "$rootfs" "$work/root.img"
rm -rf "$rootfs"
stage image

rm -rf "$guest_dir"
mv "$work" "$guest_dir"
touch "$guest_dir/ready"
echo "$guest_dir"
