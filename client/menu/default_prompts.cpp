#include "default_prompts.h"

namespace menu {

namespace {

// In the order the levels name them; the last one is the compiler's.
constexpr DefaultPrompt kPrompts[] = {
    // A voice-mail record level: heard before the caller speaks, then what may be done with
    // the message (its keys 1, 2 and 3).
    {kPromptGreeting,
     "Здравствуйте! Сейчас вам не могут ответить. Оставьте, пожалуйста, сообщение после "
     "сигнала."},
    {kPromptRecordMenu,
     "Ваше сообщение записано. Чтобы прослушать его, нажмите один. Чтобы записать его заново, "
     "нажмите два. Чтобы удалить его, нажмите три."},
    // The listen chain, level 1: the mailbox number, ended by "#".
    {kPromptBoxNo, "Введите номер почтового ящика и нажмите решётку."},
    {kPromptBoxNotFound, "Почтового ящика с таким номером нет."},
    // Level 2: the password, ended by "#", then the mailbox's menu (keys 1, 2, 3 and #).
    {kPromptPassword, "Введите пароль почтового ящика и нажмите решётку."},
    {kPromptWrongPassword, "Пароль неверный."},
    {kPromptBoxMenu,
     "Чтобы прослушать сообщения, нажмите один. Чтобы удалить все сообщения, нажмите два. "
     "Чтобы удалить прослушанные сообщения, нажмите три. Чтобы вернуться назад, нажмите "
     "решётку."},
    // Level 3: once before the messages, after each message (keys 1, 4, 6, 5 and #), when
    // the box is empty and past its last message.
    {kPromptHearActs,
     "Сейчас вы услышите ваши сообщения. После каждого сообщения его можно повторить, "
     "удалить или перейти к другому сообщению."},
    {kPromptNavigate,
     "Чтобы повторить сообщение, нажмите один. Предыдущее сообщение - четыре. Следующее "
     "сообщение - шесть. Удалить сообщение - пять. Вернуться назад - решётка."},
    {kPromptBoxEmpty, "В почтовом ящике нет сообщений."},
    {kPromptEndList, "Это было последнее сообщение."},
    // A supervised transfer: heard by the called party once he answers, before the line is
    // handed over to him.
    {kPromptTransfer, "Вам переадресован вызов."},
};

}  // namespace

std::span<const DefaultPrompt> defaultPrompts() {
    return kPrompts;
}

QString defaultPromptPath(const QString& consoleFolder, const char* file) {
    return consoleFolder + QStringLiteral("Audiofiles/") + QString::fromUtf8(file);
}

}  // namespace menu
