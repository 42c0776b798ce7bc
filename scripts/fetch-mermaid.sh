#!/usr/bin/env bash
# Takes Mermaid's bundled renderer into third_party/mermaid/ from the npm registry (package
# "mermaid", MIT): dist/mermaid.min.js, its licence and notices, and the version. Run by hand
# when updating Mermaid; the build uses only the committed files. Needs npm.
set -euo pipefail

version="${1:-12.4.1}"
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/third_party/mermaid"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# npm checks the tarball against the registry's integrity hash.
(cd "$work" && npm pack --silent "mermaid@$version" >/dev/null && tar xzf "mermaid-$version.tgz")
test "$(node -p "require('$work/package/package.json').version")" = "$version"
mkdir -p "$out"
cp "$work/package/dist/mermaid.min.js" "$out/mermaid.min.js"
cp "$work/package/LICENSE" "$out/LICENSE"
cp "$work/package/THIRD_PARTY_NOTICES" "$out/THIRD_PARTY_NOTICES"
printf '%s\n' "$version" > "$out/VERSION"
# The packages the bundle is built from, as version ranges; README.md names their licences.
node -e "
const deps = require('$work/package/package.json').dependencies;
for (const name of Object.keys(deps).filter((n) => !n.startsWith('@types/')).sort()) console.log(name + ' ' + deps[name]);
" > "$out/BUNDLED"
echo "wrote Mermaid $version ($(wc -c < "$out/mermaid.min.js") bytes) to $out"
