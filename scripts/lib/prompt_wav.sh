# Sourced by the scripts that make sound files with espeak-ng and sox.
# prompt_wav TEXT TARGET WORKDIR: writes TARGET saying TEXT in the prompt format the channels
# play (PCM mono 11025 Hz 8 bit, with the 46-byte header the system writes).

le32() { printf '%08x' "$1" | sed -E 's/(..)(..)(..)(..)/\\x\4\\x\3\\x\2\\x\1/'; }

prompt_wav() {
    local text="$1" target="$2" work="$3"
    espeak-ng -v ru -s 150 -w "$work/voice.wav" -- "$text"
    sox -V1 "$work/voice.wav" -t raw -r 11025 -c 1 -b 8 -e unsigned-integer "$work/voice.raw"
    local size
    size=$(stat -c %s "$work/voice.raw")
    {
        # RIFF, WAVE, "fmt " of 18 bytes: PCM, 1 channel, 11025 Hz, 11025 bytes/s,
        # block 1, 8 bits, no extra bytes; then "data".
        printf 'RIFF%bWAVEfmt ' "$(le32 $((size + 38)))"
        printf '%b' '\x12\x00\x00\x00\x01\x00\x01\x00\x11\x2b\x00\x00\x11\x2b\x00\x00\x01\x00\x08\x00\x00\x00'
        printf 'data%b' "$(le32 "$size")"
        cat "$work/voice.raw"
    } >"$work/prompt.wav"
    mv "$work/prompt.wav" "$target"
}

need_speech_tools() {
    local tool
    for tool in espeak-ng sox; do
        command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps.sh installs it)" >&2; return 1; }
    done
}
