#!/usr/bin/env bash
# Which shared libraries the program loads for each headless command, as the dynamic loader
# reports them (LD_DEBUG=files lists every library mapped, dlopen included). No headless
# command may load GTK or WebKit; with MINIMAL=1 (a program with ICU and the C++ runtime
# linked in), converting and --version/--help load nothing but the C library, libm, the
# allocator, ICU's data and libyaml (front matter; small, and it needs nothing else).
#
#   loaded-libraries.sh PROGRAM [MINIMAL]
set -euo pipefail
program="$1"
minimal="${2:-0}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
printf '# One line\n' > "$scratch/one.md"

loaded() {
  LD_DEBUG=files "$program" "$@" 2>&1 >/dev/null </dev/null | sed -nE 's/.*file=([^ ]+).*/\1/p' | sort -u
}

status=0
check() {
  local light="$1"; shift
  local libraries
  libraries="$(loaded "$@")"
  if grep -qE 'libgtk-4|libwebkitgtk-6\.0|libjavascriptcoregtk' <<<"$libraries"; then
    echo "FAIL: '$*' loads a GUI library:"; grep -E 'libgtk|libwebkit|libjavascript' <<<"$libraries"
    status=1
  fi
  if [ "$minimal" = 1 ] && [ "$light" = light ]; then
    local extra
    extra="$(grep -vE '/?(libc|libm|libmimalloc|libicudata|libyaml-0)\.so' <<<"$libraries" || true)"
    if [ -n "$extra" ]; then
      echo "FAIL: '$*' loads more than the C library, libm, the allocator, ICU's data and libyaml:"
      echo "$extra"
      status=1
    fi
  fi
  echo "'$*': $(wc -l <<<"$libraries") libraries"
}

check light --version
check light --help
check light --to html "$scratch/one.md"
check light --to page "$scratch/one.md"
check heavy --self-test
check heavy --to docx "$scratch/one.md" -o "$scratch/one.docx"
exit $status
