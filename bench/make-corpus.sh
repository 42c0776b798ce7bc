#!/usr/bin/env bash
# Assembles the benchmark corpus from the Markdown documentation installed on this machine
# (READMEs, changelogs, guides of Debian packages and toolchains) into build/corpus.md.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build/corpus.md"
mkdir -p "$root/build"
find /usr/share/doc /usr/src /root/.rustup /root/.pyenv /usr/lib/node_modules \
  \( -name '*.md' -o -name '*.markdown' \) -type f -size +1k 2>/dev/null \
  | grep -v -i -E 'markdown|marked|commonmark|cmark|remark|micromark|mdast|showdown|md4c|pandoc' \
  | sort | head -n 2000 | while read -r f; do cat "$f"; printf '\n\n'; done > "$out"
echo "corpus: $(wc -c < "$out") bytes in $out"
