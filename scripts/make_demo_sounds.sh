#!/usr/bin/env bash
# Makes the sounds of the README's first call, spoken by espeak-ng: the prompts of its menu
# tree in the prompt format (the greeting of the main menu; for the voice-mail level the
# user's greeting and what may be done once the message is recorded) and what the caller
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
[ -s "$out/ivanov.wav" ] || prompt_wav \
    "Иван Иванов сейчас не может ответить. Оставьте сообщение после сигнала." \
    "$out/ivanov.wav" "$work"
[ -s "$out/after_message.wav" ] || prompt_wav \
    "Чтобы прослушать сообщение, нажмите один. Чтобы записать его заново, нажмите два. Чтобы удалить его, нажмите три." \
    "$out/after_message.wav" "$work"
[ -s "$out/caller.wav" ] || prompt_wav \
    "Добрый день, это Пётр Сидоров. Перезвоните мне, пожалуйста, когда сможете." \
    "$out/caller.wav" "$work"
echo "Demo sounds: $out/greeting.wav, $out/ivanov.wav, $out/after_message.wav, $out/caller.wav"
