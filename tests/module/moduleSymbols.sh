#!/usr/bin/env bash
# The shared module may leave undefined only what the platform libraries and the C and C++ runtime
# define. Usage: moduleSymbols.sh MODULE PLATFORM_DIR
set -euo pipefail
module=$1
platform=$(cd "$2" && pwd)

strip_version() { sed -E 's/@.*$//'; }

libraries=()
while read -r path; do
  case "$path" in
    "$platform"/*) libraries+=("$path") ;;
    /usr/* | /lib/* | /lib64/*) libraries+=("$path") ;;
    *) echo "the module needs a library that is neither platform nor runtime: $path" >&2; exit 1 ;;
  esac
done < <(ldd "$module" | awk '$2 == "=>" && $3 ~ /^\// {print $3} $1 ~ /^\// {print $1}')

defined=$(for library in "${libraries[@]}"; do nm -D --defined-only "$library" | awk '{print $NF}'; done |
          strip_version | sort -u)
# Weak references to the runtime's optional hooks may stay unresolved; any other must resolve.
undefined=$(nm -uD "$module" | awk '{print $2}' | strip_version |
            grep -v -x -E '__gmon_start__|_ITM_(de)?registerTMCloneTable' | sort -u)

missing=$(comm -23 <(echo "$undefined") <(echo "$defined"))
if [ -n "$missing" ]; then
  echo "undefined in $module and defined by no platform or runtime library:" >&2
  echo "$missing" >&2
  exit 1
fi
echo "$(echo "$undefined" | wc -l) undefined symbols, all defined by: ${libraries[*]##*/}"
