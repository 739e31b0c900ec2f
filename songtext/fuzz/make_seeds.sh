#!/usr/bin/env bash
# Writes the seed corpora of the two fuzz targets into FOLDER/lyrics and
# FOLDER/title: small files of every kind the reader and the path finder meet.
set -euo pipefail
out=$1
mkdir -p "$out/lyrics" "$out/title"
l=$out/lyrics t=$out/title
printf '[00:05]First line\r\n[00:10]Two tags[00:20] here\r\n[00:75]late\n' >"$l/tags"
printf '[intro] [00:09] go\n[chorus] [00:15] text\n[00:00]zero\n' >"$l/brackets"
printf 'a\rb\r\r\nc\x1a[00:03]after\n' >"$l/ctrl"
printf 'ab\0cd [00:05]\nnext' >"$l/nul"
head -c 600 /dev/zero | tr '\0' 'x' >"$l/long"; printf '[00:02]tail\n' >>"$l/long"
for i in $(seq 1 110); do printf '[%02d:%02d]r\n' $((i / 60)) $((i % 60)); done >"$l/many"
printf '[-1:+5][ 1: 2][99:99]x\n' >"$l/signs"
printf '\x00C:\\Music\\Song.mp3 - Tunavo' >"$t/plain"
printf '\x01x D:\\My.Mp3s\\Tune.mP3 [Paused]' >"$t/first"
printf '\x02:\\Song.mp3' >"$t/nodrive"
printf '\x031. Band - Song - Tunavo [Stopped]' >"$t/stopped"
printf '\x00C:\\.MP3' >"$t/dot"
