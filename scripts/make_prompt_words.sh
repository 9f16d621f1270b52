#!/usr/bin/env bash
# Makes the prompt files a channel speaks numbers, dates and message counts with: one
# recording per word (the list comes from build/bin/prompt_words), spoken by the free
# Russian voice of espeak-ng and converted by sox to the channel format (PCM mono
# 11025 Hz 8 bit, with the 46-byte header the system writes). Files already there are kept.
# Usage: scripts/make_prompt_words.sh FOLDER [PROMPT_WORDS_PROGRAM]
set -euo pipefail

out="${1:?usage: $0 FOLDER [PROMPT_WORDS_PROGRAM]}"
list="${2:-$(dirname "$0")/../build/bin/prompt_words}"
for tool in espeak-ng sox; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

le32() { printf '%08x' "$1" | sed -E 's/(..)(..)(..)(..)/\\x\4\\x\3\\x\2\\x\1/'; }

# Writes "$out/NAME.wav" saying TEXT.
say() {
    local name="$1" text="$2" target="$out/$1.wav"
    [ -s "$target" ] && return 0
    espeak-ng -v ru -s 150 -w "$work/voice.wav" -- "$text"
    sox "$work/voice.wav" -t raw -r 11025 -c 1 -b 8 -e unsigned-integer "$work/voice.raw"
    local size
    size=$(stat -c %s "$work/voice.raw")
    {
        # RIFF, WAVE, "fmt " of 18 bytes: PCM, 1 channel, 11025 Hz, 11025 bytes/s,
        # block 1, 8 bits, no extra bytes; then "data".
        printf 'RIFF%bWAVEfmt ' "$(le32 $((size + 38)))"
        printf '%b' '\x12\x00\x00\x00\x01\x00\x01\x00\x11\x2b\x00\x00\x11\x2b\x00\x00\x01\x00\x08\x00\x00\x00'
        printf 'data%b' "$(le32 "$size")"
        cat "$work/voice.raw"
    } >"$work/word.wav"
    mv "$work/word.wav" "$target"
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
