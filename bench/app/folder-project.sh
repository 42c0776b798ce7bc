#!/usr/bin/env bash
# A generated project of 10 000 Markdown documents in 1 000 folders (a .git entry at its
# root, 100 folders of 10 subfolders of 10 documents): how long the files panel takes to
# show its first level once the window is shown, and the folder search for a word across
# the project beside ripgrep on the same files (-i, Markdown files only), paired runs.
#
#   bench/app/folder-project.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
runs="${2:-5}"
program="$build/app/wrenfold-markdown"
search="$build/bench/app/folder_search"
for needed in "$program" "$search"; do
  [ -x "$needed" ] || { echo "no $needed: build it first" >&2; exit 1; }
done
source "$root/tests/outside-programs.sh"
need rg ripgrep
need farm-bench farm-bench

source "$root/bench/app/window-run.sh"
printf '[WrenMarkdownReader]\nFilesPanelShown=true\n' > "$scratch/config/wrenfold-markdown/settings.ini"
project="$scratch/project"
mkdir -p "$project/.git"
# Each document: a heading and a few paragraphs, the word "zephyr" in one document of ten.
for top in $(seq 1 100); do
  for sub in $(seq 1 10); do
    folder="$project/part-$top/section-$sub"
    mkdir -p "$folder"
    for doc in $(seq 1 10); do
      {
        printf '# Part %d, section %d, page %d\n\n' "$top" "$sub" "$doc"
        for p in 1 2 3 4 5 6 7 8; do
          printf 'A paragraph of the generated project, number %d, with a few words to search through.\n\n' "$p"
        done
        [ "$doc" = 7 ] && printf 'The zephyr blows here.\n'
      } > "$folder/page-$doc.md"
    done
  done
done
printf '# The project\n\nStart here.\n' > "$project/README.md"
echo "project: $(find "$project" -name '*.md' | wc -l) documents in $(find "$project" -mindepth 1 -type d -not -path '*/.git*' | wc -l) folders"

xvfb-run -a -s "-screen 0 1440x900x24" bash -c '
  for i in $(seq "$1"); do
    "$2" "$3" 2>/dev/null | grep "^startup: files panel"
    sleep 1
  done' _ "$runs" "$program" "$project/README.md" | tee "$scratch/runs.txt"
echo "median of $runs runs: first level drawn" \
     "$(sed -nE 's/.*first level drawn ([0-9.]+) ms.*window shown at ([0-9.]+) ms.*/\1 \2/p' "$scratch/runs.txt" |
        awk '{ print $1 - $2 }' | median) ms after the window was shown"

echo "search for \"zephyr\": $("$search" "$project" zephyr); ripgrep: $(rg -i -g '*.md' -c zephyr "$project" | wc -l) documents"
farm-bench -n "$runs" --vs "rg -i -g *.md -n zephyr $project" -- "$search" "$project" zephyr
