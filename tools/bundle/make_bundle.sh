#!/usr/bin/env bash
# Writes the client's built-in data bundle into a folder, from the files and
# descriptions beside this script:
#
#   files/       copied as they are (version files, "platform.txt",
#                "config/ip.plist", scripts)
#   palette.txt  the named colours of the pictures
#   pictures/    picture descriptions (gen_picture), each picture at the
#                path its "picture" line names
#   layouts.txt  the screens' layout descriptions (gen_layout), each with
#                the bundle folder it goes to: DIR/NAME.json, DIR/NAME_old.json
#                and its sheets
#   shared-frames.txt  frames that one sheet alone carries: the layouts
#                leave them out of their own sheets and list that sheet
#
# The pictures are drawn after the layouts: a sheet drawn in pictures/
# replaces the flat placeholder sheet of the same name that a layout's
# "sheet" line writes, so a layout keeps its frame names (and its tests
# their flat frames) and the bundle gets drawn frames.
#
# and the generated sets: the sample tables, packed, in config/, and the
# colour picker's sheet in extensions/.
#
#   make_bundle.sh OUT_DIR GEN_SAMPLE_TABLES GEN_COLOUR_PICKER_SHEET GEN_PICTURE GEN_LAYOUT
#
# The bundle is made beside OUT_DIR and moved into place whole.
set -euo pipefail
if [ $# -ne 5 ]; then
  echo "usage: make_bundle.sh OUT_DIR GEN_SAMPLE_TABLES GEN_COLOUR_PICKER_SHEET GEN_PICTURE GEN_LAYOUT" >&2
  exit 2
fi
out=${1%/}
gen_tables=$2 gen_colour_picker=$3 gen_picture=$4 gen_layout=$5
src=$(cd "$(dirname "$0")" && pwd)
part="$out.part"

rm -rf "$part"
mkdir -p "$part"
cp -R "$src/files/." "$part/"
"$gen_tables" "$part/config" --packed
"$gen_colour_picker" "$part"

root=$(cd "$src/../.." && pwd)
line_no=0
while IFS= read -r line || [ -n "$line" ]; do
  line_no=$((line_no + 1))
  line=${line%%#*}
  read -r description dir extra <<<"$line" || true
  [ -z "${description:-}" ] && continue
  if [ -z "${dir:-}" ] || [ -n "${extra:-}" ] || [[ $dir == /* || $dir == *..* ]] || [ ! -f "$root/$description" ]; then
    echo "make_bundle: layouts.txt:$line_no: expected an existing description and a folder inside the bundle" >&2
    exit 1
  fi
  mkdir -p "$part/$dir"
  "$gen_layout" "$root/$description" "$part/$dir" "$src/shared-frames.txt" "$dir"
done <"$src/layouts.txt"

pictures=()
while IFS= read -r -d '' description; do
  pictures+=("$description")
done < <([ -d "$src/pictures" ] && find "$src/pictures" -name '*.txt' -print0 | sort -z)
if [ ${#pictures[@]} -gt 0 ]; then
  "$gen_picture" "$part" "$src/palette.txt" "${pictures[@]}"
fi

rm -rf "$out"
mv "$part" "$out"
