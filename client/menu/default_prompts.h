#pragma once
// The prompt files the console brings along in the folder "Audiofiles" beside its program:
// those new menu levels start with, and the one the compiler plays to the called party of a
// supervised transfer. The build records each of them in Russian (espeak-ng and sox,
// scripts/make_default_prompts.sh) in the format the channels play: PCM 8 bit mono
// 11025 Hz with the 46-byte header.

#include <QString>
#include <span>

namespace menu {

// The file names, as levels and programs of every installation carry them.
inline constexpr const char* kPromptGreeting = "Автоответчик.wav";
inline constexpr const char* kPromptRecordMenu = "RecordVM.wav";
// "VoicecMail" is the name the files have always had.
inline constexpr const char* kPromptBoxNo = "VoicecMailNo.wav";
inline constexpr const char* kPromptBoxNotFound = "VoicecMailNotFound.wav";
inline constexpr const char* kPromptPassword = "EnterPswd.wav";
inline constexpr const char* kPromptWrongPassword = "WrongPswd.wav";
inline constexpr const char* kPromptBoxMenu = "MsgManage.wav";
inline constexpr const char* kPromptHearActs = "MsgHear.wav";
inline constexpr const char* kPromptNavigate = "MsgNavigate.wav";
inline constexpr const char* kPromptBoxEmpty = "VoiceMailEmpty.wav";
inline constexpr const char* kPromptEndList = "EndListReach.wav";
inline constexpr const char* kPromptTransfer = "переадресация вызова.wav";

struct DefaultPrompt {
    const char* file;  // the name in "Audiofiles"
    const char* text;  // what the recording says
};

// Every default prompt with what it says.
std::span<const DefaultPrompt> defaultPrompts();

// The path of a default prompt: the console's folder (ending in a separator), "Audiofiles/"
// and the file's name.
QString defaultPromptPath(const QString& consoleFolder, const char* file);

}  // namespace menu
