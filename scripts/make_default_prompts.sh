#!/usr/bin/env bash
# Records the default prompts the console brings along (those new menu levels start with
# and the one a supervised transfer plays) into FOLDER, normally build/bin/Audiofiles beside
# porterly; the build runs it. The names and texts come from build/bin/default_prompts (the
# table in client/menu/default_prompts.cpp); each is spoken by the free Russian voice of
# espeak-ng and converted by sox to the channel format (PCM mono 11025 Hz 8 bit, with the
# 46-byte header the system writes). Every file is made again, so a changed text is heard.
# Usage: scripts/make_default_prompts.sh FOLDER [DEFAULT_PROMPTS_PROGRAM]
set -euo pipefail

out="${1:?usage: $0 FOLDER [DEFAULT_PROMPTS_PROGRAM]}"
list="${2:-$(dirname "$0")/../build/bin/default_prompts}"
. "$(dirname "$0")/lib/prompt_wav.sh"
need_speech_tools
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

count=0
while IFS=$'\t' read -r file text; do
    [ -n "$file" ] || continue
    prompt_wav "$text" "$out/$file" "$work"
    count=$((count + 1))
done < <("$list")
[ "$count" -gt 0 ] || { echo "$list named no prompts" >&2; exit 1; }
echo "Default prompts: $count files in $out"
