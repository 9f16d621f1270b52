#!/usr/bin/env bash
# Makes the two sounds of the README's first call, spoken by espeak-ng: a greeting in the
# prompt format (to open in sonalet and give to the menu's first level) and what the caller
# says into the voice mail (for velmor-sim's record-source). Files already there are kept.
# Usage: scripts/make_demo_sounds.sh FOLDER
set -euo pipefail

out="${1:?usage: $0 FOLDER}"
. "$(dirname "$0")/lib/prompt_wav.sh"
need_speech_tools
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

[ -s "$out/greeting.wav" ] || prompt_wav \
    "Здравствуйте! Вы позвонили в демонстрационную фирму. Чтобы оставить сообщение, нажмите один." \
    "$out/greeting.wav" "$work"
[ -s "$out/caller.wav" ] || prompt_wav \
    "Добрый день, это Пётр Сидоров. Перезвоните мне, пожалуйста, когда сможете." \
    "$out/caller.wav" "$work"
echo "Demo sounds: $out/greeting.wav, $out/caller.wav"
