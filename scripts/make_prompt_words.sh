#!/usr/bin/env bash
# Makes the prompt files a channel speaks numbers, dates and message counts with: one
# recording per word (the list comes from build/bin/prompt_words), spoken by the free
# Russian voice of espeak-ng and converted by sox to the channel format (PCM mono
# 11025 Hz 8 bit, with the 46-byte header the system writes). Files already there are kept.
# Usage: scripts/make_prompt_words.sh FOLDER [PROMPT_WORDS_PROGRAM]
set -euo pipefail

out="${1:?usage: $0 FOLDER [PROMPT_WORDS_PROGRAM]}"
list="${2:-$(dirname "$0")/../build/bin/prompt_words}"
. "$(dirname "$0")/lib/prompt_wav.sh"
need_speech_tools
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Writes "$out/NAME.wav" saying TEXT, unless it is there.
say() {
    local target="$out/$1.wav"
    [ -s "$target" ] || prompt_wav "$2" "$target" "$work"
}

count=0
while IFS= read -r word; do
    [ -n "$word" ] || continue
    say "$word" "$word"
    count=$((count + 1))
done < <("$list")
say CountNewMsg "Новых сообщений"
say CountAllMsg "Всего сообщений"
echo "Prompt words: $((count + 2)) files in $out"
