#!/usr/bin/env bash
# The manual page renders, and the options it lists are the ones --help lists.
#
#   man-page.sh PROGRAM MANPAGE
set -euo pipefail
source "$(dirname "$0")/../outside-programs.sh"
need man man-db
need col bsdextrautils
program="$1"
page="$2"
rendered="$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)"
grep -q 'wrenfold-markdown - a reader for Markdown documents' <<<"$rendered" || { echo "FAIL: the page does not render"; exit 1; }
# Every option: in --help two spaces then the option; in the page an entry seven spaces in,
# the option maybe followed on the same line by its description.
mapfile -t in_help < <("$program" --help | sed -nE 's/^  (--[^ ]+( [^ ]+)*)( {2,}.*)?$/\1/p')
mapfile -t in_page < <(sed -n '/^OPTIONS/,/^[A-Z]/p' <<<"$rendered" | sed -nE 's/^ {7}(--.*)$/\1/p')
[ "${#in_help[@]}" -eq "${#in_page[@]}" ] ||
  { echo "FAIL: --help lists ${#in_help[@]} options, the page ${#in_page[@]}"; exit 1; }
for i in "${!in_help[@]}"; do
  case "${in_page[$i]}" in
    "${in_help[$i]}" | "${in_help[$i]} "*) ;;
    *) echo "FAIL: option $((i + 1)) is \"${in_help[$i]}\" in --help but \"${in_page[$i]}\" in the page"; exit 1 ;;
  esac
done
echo "the manual page lists the ${#in_help[@]} options of --help, in order"
