#!/usr/bin/env bash
# Writes a benchmark library of about SIZE_MB megabytes (default 1200) into FOLDER with
# sox: a mix of dual-mono, panned-mono, one-sided, genuine stereo and mono files of
# 40 s each at 44.1 kHz / 24 bit, in a few subfolders, plus one 600 MB stereo file.
set -euo pipefail
folder=${1:?usage: make-library.sh FOLDER [SIZE_MB]}
size_mb=${2:-1200}

command -v sox >/dev/null || { apt-get install -y -qq --no-install-recommends sox >/dev/null; }
mkdir -p "$folder"

stereo_file_mb=10   # 40 s of 24-bit stereo at 44.1 kHz is about 10 MB
count=$(( (size_mb - 600) / stereo_file_mb ))
[ "$count" -lt 5 ] && count=5

for i in $(seq 1 "$count"); do
    sub="Set $(( i % 4 ))"
    mkdir -p "$folder/$sub"
    f=$(( 110 + i * 7 ))
    case $(( i % 5 )) in
        0) sox -n -r 44100 -b 24 -c 2 "$folder/$sub/dual $i.wav" synth 40 pluck $f fade 0 40 2 ;;
        1) sox -n -r 44100 -b 24 "$folder/$sub/mono $i.wav" synth 80 sine $f ;;
        2) sox -n -r 44100 -b 24 -c 2 "$folder/$sub/stereo $i.wav" synth 40 pinknoise pinknoise ;;
        3) sox -V1 -n -r 44100 -b 24 -c 1 -t wav - synth 40 sine $f | sox - -r 44100 -b 24 "$folder/$sub/panned $i.wav" remix 1 1v0.5 ;;
        4) sox -V1 -n -r 44100 -b 24 -c 1 -t wav - synth 40 sine $f | sox - -r 44100 -b 24 "$folder/$sub/one side $i.aif" remix 1 0 ;;
    esac
done

# One file over 512 MiB: about 40 minutes of 24-bit stereo at 44.1 kHz.
sox -n -r 44100 -b 24 -c 2 "$folder/long take.wav" synth 2380 pinknoise pinknoise
du -sh "$folder"
