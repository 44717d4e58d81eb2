#!/usr/bin/env bash
# The style the tree keeps, checked as CI checks it: every tracked C++ file formatted as
# .clang-format says, and clang-tidy (.clang-tidy) without a finding on every tracked
# source the build compiles. Any finding fails.
#   tools/style/check.sh [BUILD_DIR]   (default build; it must hold a finished build,
#                                       whose compile_commands.json and generated headers are read)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=$(realpath "${1:-build}")

if [ ! -f "$build/compile_commands.json" ]; then
  echo "style: no $build/compile_commands.json: build first (./setup.sh build)" >&2
  exit 2
fi

# The tracked sources; a copy of the tree without git holds the same files minus build/.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print |
    sed 's|^\./||' | sort)
fi

# Colour codes make no sense in a CI log.
plain() { sed 's/\x1b\[[0-9;]*[A-Za-z]//g'; }

start=$SECONDS
status=0
if ! clang-format --dry-run --Werror "${files[@]}" 2>&1 | plain; then status=1; fi
format_s=$((SECONDS - start))

# Each library is compiled twice (plain and sanitized), with the same sources: the tidy
# pass reads each tracked file once, through its plain command where there is one.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\n' "${files[@]}" >"$work/files"
python3 - "$build/compile_commands.json" "$root" "$work" <<'EOF'
import json, os, sys
db, root, work = sys.argv[1:]
tracked = {os.path.join(root, f.strip()) for f in open(os.path.join(work, "files")) if f.strip()}
chosen = {}
for entry in json.load(open(db)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path not in tracked:
        continue  # generated files (Qt's moc and resources) and anything outside the tree
    command = entry.get("command") or " ".join(entry.get("arguments", []))
    if path not in chosen or ("-fsanitize" in chosen[path]["command"] and "-fsanitize" not in command):
        chosen[path] = dict(entry, file=path, command=command)
        chosen[path].pop("arguments", None)
json.dump(list(chosen.values()), open(os.path.join(work, "compile_commands.json"), "w"), indent=1)
with open(os.path.join(work, "sources"), "w") as out:
    for path in sorted(chosen):
        out.write(path + "\n")
EOF
mapfile -t sources <"$work/sources"
tidy_start=$SECONDS
# run-clang-tidy takes regular expressions: each path is matched whole.
patterns=()
for f in "${sources[@]}"; do patterns+=("^$(printf '%s' "$f" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"); done
set +e
run-clang-tidy -p "$work" -quiet -j"$(nproc)" "${patterns[@]}" >"$work/tidy.log" 2>&1
tidy_rc=$?
set -e
# The findings with their source lines; run-clang-tidy's command lines, the compiler's
# counts and the complexity's point-by-point notes (with their lines) are left out.
plain <"$work/tidy.log" | grep -vE '^(\S*/)?clang-tidy(-[0-9]+)? |^[0-9]+ warnings? generated\.$|^$' |
  awk '/ note: (\+[0-9]+|nesting level)/ { skip = 2; next } skip > 0 { skip--; next } { print }' | sed "s|^$root/||" || true
if [ "$tidy_rc" -ne 0 ] || plain <"$work/tidy.log" | grep -qE '(error|warning):'; then status=1; fi
tidy_s=$((SECONDS - tidy_start))

verdict=$([ "$status" -eq 0 ] && echo clean || echo "FINDINGS (above)")
echo "style: clang-format ${#files[@]} files (${format_s} s), clang-tidy ${#sources[@]} sources (${tidy_s} s): $verdict"
exit "$status"
