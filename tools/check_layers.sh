#!/usr/bin/env bash
# Checks that every source of the show's library includes only its own layer and the
# layers below it, so a clock or a flag a lower layer needs is passed down, never read
# upward. Usage: check_layers.sh [SOURCE_ROOT]  (default: the repository of this script).
# Prints one line per include against the order and exits 1 when there is any.
#
# The layers, bottom up. A file belongs to the first layer (from the bottom) whose
# prefix its path starts with, so the scene core and the frame core are picked out of
# scenes/ and frame/ before the rest of those folders.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

layer_names=(
  "platform"
  "frame core"
  "resources and gpu"
  "sync and music"
  "scene core"
  "passes"
  "post"
  "scene layer"
  "frame loop and programs"
)
layer_prefixes=(
  "platform/"
  "frame/runtime. frame/console. frame/format. frame/command_line. frame/window."
  "resources/ gpu/"
  "sync/ music/"
  "scenes/math. scenes/frame_state. scenes/camera. scenes/frame_targets. scenes/show_variables."
  "passes/"
  "post/"
  "scenes/"
  "frame/"
)

# The layer number of a path relative to the root; -1 for a path outside every layer.
layer_of() {
  local path=$1 i prefix
  for i in "${!layer_prefixes[@]}"; do
    for prefix in ${layer_prefixes[$i]}; do
      [[ $path == "$prefix"* ]] && { echo "$i"; return; }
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
      echo "$file ($((own)): ${layer_names[$own]}) includes $included ($target: ${layer_names[$target]})"
      violations=$((violations + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find platform frame resources sync gpu music scenes passes post -name '*.cpp' -o -name '*.h' | sort)

if ((violations > 0)); then
  echo "$violations include(s) against the layer order"
  exit 1
fi
echo "every include follows the layer order"
