#!/bin/sh
# The guest's first process. The lane disk (the second, a tar written
# straight onto it) is unpacked over the root; its /pomelira-lane/start runs
# with a time limit and leaves its results in /pomelira-lane/results, which go
# onto the third disk the same way. Whatever happens, the machine then powers
# off: the host waits for QEMU to end.
PATH=/usr/sbin:/usr/bin:/sbin:/bin
export PATH
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev 2>/dev/null
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
hostname pomelira-guest
echo "pomelira-boot: up after $(cut -d' ' -f1 /proc/uptime) s"
tar -xf /dev/vdb -C /
results=/pomelira-lane/results
mkdir -p "$results"
limit=$(cat /pomelira-lane/time-limit 2>/dev/null || echo 3000)
timeout -k 10 "$limit" /bin/bash /pomelira-lane/start "$results"
echo "$?" >"$results/start-exit"
tar -cf /dev/vdc -C "$results" .
sync
echo "pomelira-boot: powering off after $(cut -d' ' -f1 /proc/uptime) s"
echo o >/proc/sysrq-trigger
sleep 60
