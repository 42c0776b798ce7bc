# Sourced by the test scripts. `need COMMAND PACKAGE` stops the test when an outside program
# it uses is missing, naming the Debian package that brings it, rather than failing further
# on with a message that hides the cause.
need() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "FAIL: the program $1 is missing: install the Debian package $2 (scripts/install-deps.sh names it)" >&2
  exit 1
}
