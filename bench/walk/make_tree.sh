#!/bin/sh
# make_tree.sh <dir> <folders> <files per folder>: a tree of folders d0..d<n-1> under <dir>, each
# with f0..f<m-1>, dated one hour apart so that every job has work to do.
set -eu
dir=$1 folders=$2 files=$3
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
i=0
while [ $i -lt "$folders" ]; do
    mkdir "d$i"
    (cd "d$i" && seq -f 'f%.0f' 0 $((files - 1)) | xargs touch -m -d "2020-0$((i % 9 + 1))-15 0$((i % 9)):30:00")
    i=$((i + 1))
done
