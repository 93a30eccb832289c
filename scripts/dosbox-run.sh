#!/bin/sh
# Runs one batch file in DOSBox without a window and waits for its end:
#   scripts/dosbox-run.sh DIR BATCH [TIMEOUT_SECONDS]
# DIR becomes drive C: and the current drive; BATCH (a name in DIR, e.g.
# T.BAT) is started with CALL, so that DOSBox exits after it. What the batch
# file wants to hand back it writes into DIR. DOSBox's configuration and its
# home folder are a scratch folder, never the user's.
set -eu
dir=$1
batch=$2
limit=${3:-120}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
cat >"$scratch/dosbox.conf" <<CONF
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[midi]
mpu401=none
[dos]
xms=true
ems=true
umb=true
keyboardlayout=auto
CONF
HOME=$scratch SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout "$limit" \
  dosbox -conf "$scratch/dosbox.conf" -noconsole -c "mount c \"$dir\"" -c "c:" -c "call $batch" -c "exit" \
  >"$scratch/out.txt" 2>&1 || { status=$?; cat "$scratch/out.txt" >&2; exit $status; }
