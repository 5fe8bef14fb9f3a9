#!/usr/bin/env bash
# Checks that every source of the show, its programs, tools and tests includes only its own
# layer and the layers below it, so a clock or a flag a lower layer needs is passed down,
# never read upward, and a tool never leans on a test's header. Usage: check_layers.sh
# [SOURCE_ROOT]  (default: the repository of this script). Prints one line per include
# against the order and exits 1 when there is any.
#
# A layer is a list of folders; a file belongs to the layer of its folder. An include is
# found from the root, else beside the including file, else under tests/ (the test
# programs' own include folder); one found nowhere (the standard library, a generated
# file) is outside every layer.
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
  "host"
  "programs"
  "tools"
  "tests"
)

# Folder name -> layer number.
declare -A layer_number
for i in "${!layers[@]}"; do
  for name in ${layers[$i]}; do layer_number[$name]=$i; done
done

# Sets `layer` to the layer number of a path relative to the root; -1 outside every layer.
layer_of() {
  local folder=${1%%/*}
  layer=${layer_number[$folder]:--1}
}

# Sets `resolved` to the path of an include of `file` relative to the root, or the include
# as written when it is not in the tree.
resolve_include() {
  local file=$1 included=$2
  resolved=$included
  if [[ -f $included ]]; then return; fi
  if [[ -f ${file%/*}/$included ]]; then resolved=${file%/*}/$included
  elif [[ -f tests/$included ]]; then resolved=tests/$included
  fi
}

violations=0
cd "$root"
while IFS= read -r file; do
  layer_of "$file"
  own=$layer
  while IFS= read -r written; do
    resolve_include "$file" "$written"
    layer_of "$resolved"
    target=$layer
    if ((target > own)); then
      echo "$file (layer $own: ${layers[$own]}) includes $resolved (layer $target: ${layers[$target]})"
      violations=$((violations + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find ${layers[*]} \( -name '*.cpp' -o -name '*.h' \) -not -path 'tests/fuzz/corpus/*' | sort)

if ((violations > 0)); then
  echo "$violations include(s) against the layer order"
  exit 1
fi
echo "every include follows the layer order"
