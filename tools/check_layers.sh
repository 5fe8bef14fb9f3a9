#!/usr/bin/env bash
# Checks that every source of the show's library includes only its own layer and the
# layers below it, so a clock or a flag a lower layer needs is passed down, never read
# upward. Usage: check_layers.sh [SOURCE_ROOT]  (default: the repository of this script).
# Prints one line per include against the order and exits 1 when there is any.
#
# A layer is a list of folders; a file belongs to the layer of its folder.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# The layers, bottom up.
layers=(
  "platform"
  "runtime"
  "resources gpu"
  "sync music"
  "view"
  "passes"
  "post"
  "scenes"
  "app"
)

# The layer number of a path relative to the root; -1 for a path outside every layer.
layer_of() {
  local folder=${1%%/*} i name
  for i in "${!layers[@]}"; do
    for name in ${layers[$i]}; do
      [[ $folder == "$name" ]] && { echo "$i"; return; }
    done
  done
  echo -1
}

violations=0
cd "$root"
while IFS= read -r file; do
  own=$(layer_of "$file")
  while IFS= read -r included; do
    target=$(layer_of "$included")
    if ((target > own)); then
      echo "$file (layer $own: ${layers[$own]}) includes $included (layer $target: ${layers[$target]})"
      violations=$((violations + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find ${layers[*]} -name '*.cpp' -o -name '*.h' | sort)

if ((violations > 0)); then
  echo "$violations include(s) against the layer order"
  exit 1
fi
echo "every include follows the layer order"
