/*
 * Holds the fixed catalogue of flowchart block types and the palette layout that offers them.
 * `row`, `variableRow`, `ordinary` and `special` assemble each `BlockType` from its caption, page
 * and parameter rows. `buildCatalogue` runs once inside `blockTypes`, and `findBlockType` keeps a
 * hash of pointers into that same static vector. The palette pages, button visibility and tool
 * tips, and the names of logged event types, are fixed tables or small rules that read these
 * entries by opcode.
 */
#include "flowchart/block_catalogue.h"

#include <QHash>

#include "program/opcode.h"

namespace flowchart {

namespace {

// Page titles. Each offered type's `page` is one of these four strings, and `palettePages` uses
// the same constants as its titles, so a button's type and its page compare equal.
const QString kEvents = QStringLiteral("События");
const QString kActions = QStringLiteral("Действия");
const QString kService = QStringLiteral("Служебные");
const QString kVoiceMail = QStringLiteral("Голосовая почта");

// Title and hints shared by several rows. `kKeyWaitHint` and `kDefaultHint` serve both key-input
// types, and `kBoxVarHint` serves every mailbox block.
const QString kVarName = QStringLiteral("Имя переменной");
const QString kBoxVarHint = QStringLiteral("Определяет переменную, которая содержит номер ящика");
const QString kMessageIdHint =
    QStringLiteral("Определяет переменную, которая содержит ID голосового сообщения");
const QString kKeysHint =
    QStringLiteral("Переменная, которая будет содержать введенные абонентом символы");
const QString kKeyWaitHint =
    QStringLiteral("Определяет время ожидания каждого нажатия символа (сек.)");
const QString kDefaultHint =
    QStringLiteral("По истечении времени ожидания переменная примет значение по умолчанию");

// An empty `loadedHint` falls back to `hint`, so a block rebuilt from a stored record shows the
// same text unless a fifth argument is passed. Only opRecordVoiceMail's first row and
// opCheckBoxPassword's second row pass one.
ParamSpec row(const QString& name, const QString& value, const QString& hint,
              Defines defines = Defines::Nothing, const QString& loadedHint = {}) {
    return ParamSpec{name, value, defines, hint, loadedHint.isEmpty() ? hint : loadedHint};
}

// A variable-defining row has no starting value. `Defines::Variable` makes a new block take a
// fresh name instead: the first gets "Var1", the next "Var2".
ParamSpec variableRow(const QString& hint) {
    return row(kVarName, {}, hint, Defines::Variable);
}

// An ordinary block: a 32 x 32 image of the lists plus 5 pixels on each side.
BlockType ordinary(int32_t op, const QString& page, const QString& caption,
                   std::vector<ParamSpec> rows = {}) {
    BlockType t;
    t.opcode = op;
    t.caption = caption;
    // `paramCount` is the number of rows passed. `params` has four slots, so a type may pass at
    // most four rows, and the slots past `paramCount` keep default `ParamSpec` values.
    t.paramCount = static_cast<uint8_t>(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        t.params[i] = rows[i];
    }
    // The image is looked up by opcode in the command list, so an opcode of 22 gives
    // "CommandList32:22".
    t.picture = QStringLiteral("CommandList32:%1").arg(op);
    t.width = 42;
    t.height = 42;
    t.page = page;
    return t;
}

// Builds the ordinary entry and then replaces its picture and size. It is used for begin, end,
// fork and join, which do not use the 42 x 42 list image.
BlockType special(int32_t op, const QString& caption, const QString& picture, int width, int height,
                  const QString& page, std::vector<ParamSpec> rows = {}) {
    BlockType t = ordinary(op, page, caption, std::move(rows));
    t.picture = picture;
    t.width = width;
    t.height = height;
    return t;
}

// Entries appear in `blockTypes()` in this push order. Lookup by opcode goes through
// `findBlockType`'s hash, so that lookup does not depend on the order.
std::vector<BlockType> buildCatalogue() {
    std::vector<BlockType> c;
    // Begin and end get an empty page, so no palette button offers them. They are 86 x 17 with
    // their own resource pictures.
    c.push_back(special(opBegin, "Начало алгоритма", "cBegin", 86, 17, {}));
    c.push_back(special(opEnd, "Конец алгоритма", "cEnd", 86, 17, {}));
    c.push_back(ordinary(
        opWaitRing, kEvents, "Ожидать дозвон",
        {row("Кол-во дозвонов", "10",
             "Параметр определяет количество дозвонов, после которых срабатывает Автосекретарь")}));
    c.push_back(ordinary(opPlayFile, kActions, "Проиграть аудиофайл",
                         {row("Имя файла", {},
                              "Параметр содержит имя аудиофайла, который будет проигран во время "
                              "работы Автосекретаря")}));
    c.push_back(ordinary(opInputUntilKey, kEvents, "Ввод символа(ов) до завершающего символа",
                         {variableRow(kKeysHint),
                          row("Символ завершения ввода", "#",
                              "Определяет символ, сигнализирующий о завершении ввода"),
                          row("Время ожидания", "20", kKeyWaitHint),
                          row("Значение по умолчанию", {}, kDefaultHint)}));
    // The width is forkWidth(kNewForkLayout) = 42 + 42 + 60 = 144 and the height is kForkHeight =
    // 30, which the catalogue test expects.
    c.push_back(
        special(opIfEqual, "Условие \"ЕСЛИ РАВНО\"", "IfEqual", forkWidth(kNewForkLayout),
                kForkHeight, kService,
                {row(kVarName, {},
                     "Определяет переменную, содержимое которой будет сравниваться со значением"),
                 row("Значение", {},
                     "Содержит значение, которое будет сравниваться с содержимым переменной")}));
    // The join has no picture, a size of 10 x 15 and no page, so the palette never offers it.
    c.push_back(special(opEndIf, "Конец условия \"ЕСЛИ РАВНО\"", {}, kJoinWidth, kJoinHeight, {}));
    c.push_back(ordinary(opExit, kService, "Выход из алгоритма"));
    c.push_back(
        ordinary(opGoto, kService, "Перейти к метке",
                 {row("Имя метки", {}, "Определяет метку, на которую будет выполнен переход")}));
    // The label row defines a label and has no hint. Per the header, a new block takes a "LabelN"
    // name for it.
    c.push_back(ordinary(opLabel, kService, "Метка", {row("Метка", {}, {}, Defines::Label)}));
    c.push_back(ordinary(
        opDial, kActions, "Набрать номер телефона",
        {row("Номер телефона", {},
             "Параметр содержит номер телефона вызываемого абонента (может включать имена "
             "переменных, заключенных в \"%\"; пробелы игнорируются; можно использовать символ "
             "\"F\" для эмитирования нажатия кнопки FLASH на телефоне)")}));
    c.push_back(ordinary(opPickUp, kActions, "Взять трубку"));
    c.push_back(ordinary(opHangUp, kActions, "Положить трубку"));
    c.push_back(ordinary(opInputCount, kEvents, "Ввод заданного числа символов",
                         {variableRow(kKeysHint),
                          row("Кол-во символов", "1", "Определяет количество вводимых символов"),
                          row("Время ожидания", "20", kKeyWaitHint),
                          row("Значение по умолчанию", {}, kDefaultHint)}));
    // Here the wait time is the second row. `CommandHint` therefore reads it from `p2` rather than
    // from the shared third-row wait line.
    c.push_back(ordinary(
        opWaitAnswer, kEvents, "Ждать действия абонента",
        {variableRow("Переменная, которая будет содержать результат действия абонента (0 - "
                     "абонент поднял трубку; 1 - линия занята; 2 - истекло время ожидания)"),
         row("Время ожидания", "20", "Определяет максимальное время ожидания в сек.")}));
    c.push_back(ordinary(opClearQueue, kActions, "Очистить очередь сообщений"));
    c.push_back(ordinary(opPause, kService, "Пауза",
                         {row("Задержка (мсек)", "1000", "Определяет время задержки в мсек.")}));
    // The loaded hint is the new hint without its closing parenthesis; the catalogue test checks
    // both texts.
    c.push_back(ordinary(
        opRecordVoiceMail, kVoiceMail, "Записать голосовое сообщение",
        {row("Логин пользователя", {},
             "Содержит имя пользователя, для которого будет оставлено голосовое сообщение (можно "
             "указать переменную, заключенную в \"%\")",
             Defines::Nothing,
             "Содержит имя пользователя, для которого будет оставлено голосовое сообщение"),
         row("Имя файла", {},
             "Параметр содержит имя аудиофайла, который будет проигран перед записью сообщения")}));
    c.push_back(ordinary(opRestart, kService, "Перейти в начало алгоритма"));
    c.push_back(ordinary(opGetANI, kActions, "Получить определившийся номер",
                         {variableRow("Переменная, которая будет содержать определившийся номер "
                                      "(0 - номер не определился)")}));
    c.push_back(ordinary(opGetLastVoiceMailID, kVoiceMail,
                         "Получить ID последнего голосового сообщения",
                         {variableRow("Переменная, которая будет содержать ID последнего "
                                      "голосового сообщения (0 - ID не определен)")}));
    c.push_back(ordinary(opDeleteVoiceMail, kVoiceMail, "Удалить голосовое сообщение",
                         {row(kVarName, {}, kMessageIdHint)}));
    // The starting date flags are "95". `CommandHint` passes any value from 0 to 255 to the
    // date-text callback and shows other text as typed.
    c.push_back(ordinary(
        opPlayVoiceMail, kVoiceMail, "Прослушать голосовое сообщение",
        {row(kVarName, {}, kMessageIdHint),
         row("Формат даты", "95",
             "Определяет формат произносимой даты, возможна комбинация следующих значений: 1 - "
             "день недели, 2 - число, 4 - месяц, 8 - часы, 16 - минуты, 32 - год, 64 - "
             "произнести дату в конце сообщения, иначе в начале")}));
    c.push_back(ordinary(opBoxExists, kVoiceMail, "Проверить, существует ли ящик голосовой почты",
                         {row(kVarName, {}, kBoxVarHint),
                          variableRow("Переменная, которая будет содержать результат проверки (0 "
                                      "- ящик не существует, 1 - ящик существует)")}));
    // Two rows share the title `kVarName`. Only the second passes a separate loaded hint.
    c.push_back(
        ordinary(opCheckBoxPassword, kVoiceMail, "Проверить пароль ящика голосовой почты",
                 {row(kVarName, {}, kBoxVarHint),
                  row(kVarName, {}, "Определяет переменную, которая содержит пароль",
                      Defines::Nothing, "Определяет переменную, которая содержит пароль ящика"),
                  variableRow("Переменная, которая будет содержать результат проверки (0 - пароль "
                              "неверный, 1 - пароль верный)")}));
    c.push_back(ordinary(opDeleteAllVoiceMail, kVoiceMail, "Удалить все сообщения из ящика",
                         {row(kVarName, {}, kBoxVarHint)}));
    c.push_back(ordinary(opDeleteHeardVoiceMail, kVoiceMail,
                         "Удалить прослушанные сообщения из ящика",
                         {row(kVarName, {}, kBoxVarHint)}));
    c.push_back(ordinary(opIsBoxEmpty, kVoiceMail, "Проверить, пустой ли ящик голосовой почты",
                         {row(kVarName, {}, kBoxVarHint),
                          variableRow("Переменная, которая будет содержать результат проверки (0 "
                                      "- ящик пустой, 1 - ящик не пустой)")}));
    c.push_back(ordinary(opGetMailList, kVoiceMail,
                         "Получить список сообщений ящика голосовой почты",
                         {row(kVarName, {}, kBoxVarHint)}));
    c.push_back(ordinary(opIsListEnd, kVoiceMail, "Список пуст или достигнут конец списка",
                         {variableRow("Переменная, которая будет содержать результат (0 - список "
                                      "пуст, 1 - достигнут конец списка, 2 - иначе)")}));
    c.push_back(ordinary(opPrevMessage, kVoiceMail, "Перейти к предыдущему сообщению в списке"));
    c.push_back(ordinary(opNextMessage, kVoiceMail, "Перейти к следующему сообщению в списке"));
    c.push_back(ordinary(opGetMessageID, kVoiceMail,
                         "Получить ID текущего сообщения в списке сообщений",
                         {variableRow("Переменная, которая будет содержать ID текущего сообщения "
                                      "в списке сообщений (0 - ID не определен)")}));
    c.push_back(ordinary(opSayMessageCounts, kVoiceMail, "Произнести количество сообщений",
                         {row(kVarName, {}, kBoxVarHint)}));
    // The event type starts at "0", for which `EventTypeName` returns empty text, so a new block's
    // hint shows no type name.
    c.push_back(ordinary(opLogEvent, kService, "Зафиксировать событие",
                         {row("Тип события", "0", "Определяет тип фиксируемого события"),
                          row("Текст события", {},
                              "Параметр содержит текст события (может включать имена "
                              "переменных, заключенных в \"%\")")}));
    c.push_back(ordinary(opCreateVar, kService, "Создать переменную",
                         {variableRow("Имя новой переменной")}));
    c.push_back(
        ordinary(opSetVar, kService, "Установить значение переменной",
                 {row(kVarName, {}, "Переменная, которой будет присвоено новое значение"),
                  row("Значение", {}, "Содержит значение, которое будет присвоено переменной")}));
    c.push_back(ordinary(opIncVar, kService, "Увеличить значение переменной на 1",
                         {row(kVarName, {}, "Переменная, значение которой изменяется")}));
    return c;
}

}  // namespace

// Adds the third and fourth layout values plus 60; the first two are not read here. With
// kNewForkLayout {21, 21, 42, 42} this gives 144.
int forkWidth(const std::array<int32_t, 4>& layout) {
    return layout[2] + layout[3] + 60;
}

// Built on the first call only. C++ runs a static local's initialiser once even with concurrent
// callers, and the reference stays valid for the program's life.
const std::vector<BlockType>& blockTypes() {
    static const std::vector<BlockType> catalogue = buildCatalogue();
    return catalogue;
}

const BlockType* findBlockType(int32_t opcode) {
    // Built on the first lookup from `blockTypes()`. The stored pointers aim into that static
    // vector, which is never changed after construction, so they stay valid. A later entry with a
    // repeated opcode would replace the earlier one in the hash.
    static const QHash<int32_t, const BlockType*> byOpcode = [] {
        QHash<int32_t, const BlockType*> h;
        for (const BlockType& t : blockTypes()) {
            h.insert(t.opcode, &t);
        }
        return h;
    }();
    // Opcodes that are not catalogued return the `nullptr` default.
    return byOpcode.value(opcode, nullptr);
}

QString EventTypeName(uint8_t type) {
    // Index i holds event type i + 1.
    static const QStringList names{
        QStringLiteral("Входящие звонки"),
        QStringLiteral("Не отвеченный вызов"),
        QStringLiteral("Оператор взял трубку"),
        QStringLiteral("Вызванные отделы"),
        QStringLiteral("Вызванные уровни меню"),
        QStringLiteral("Исходящие звонки"),
        QStringLiteral("Вызываемый абонент ответил на вызов"),
        QStringLiteral("Вызываемый абонент не ответил на вызов (линия занята)"),
        QStringLiteral("Ответ вызываемого абонента посредством DTFM набора"),
        QStringLiteral("Событие пользователя"),
    };
    // `names` has ten entries, so types 1 to 10 map to `names[0]` to `names[9]`. For example, 10
    // gives `names[9]`; 0 and 11 to 255 give empty text.
    if (type < 1 || type > names.size()) {
        return {};
    }
    return names[type - 1];
}

const std::vector<PalettePage>& palettePages() {
    // Each list holds type opcodes, then a 0 separator, the -1 arrow and the -2 delete tool. The
    // titles reuse the page constants the types carry.
    static const std::vector<PalettePage> pages{
        {kEvents, {11, 26, 13, 25, 0, -1, -2}},
        {kActions, {22, 23, 24, 12, 27, 31, 0, -1, -2}},
        {kService, {14, 17, 20, 21, 28, 30, 46, 47, 48, 49, 0, -1, -2}},
        {kVoiceMail, {29, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 0, -1, -2}},
    };
    return pages;
}

// Only the opClearQueue button is hidden. Its tag stays in its page list, so the palette still
// counts one button for each type that has a page.
bool paletteButtonVisible(int tag) {
    return tag != opClearQueue;
}

QString paletteHint(int tag) {
    // The two tools have fixed texts, and opSayMessageCounts gets a longer text than its caption.
    // Any other tag shows the type's caption, or empty text when the tag is not catalogued.
    if (tag == -2) {
        return QStringLiteral("Удалить команду");
    }
    if (tag == -1) {
        return QStringLiteral("Отменить действие");
    }
    if (tag == opSayMessageCounts) {
        return QStringLiteral("Произнести количество прослушанных и всех сообщений");
    }
    const BlockType* t = findBlockType(tag);
    return t ? t->caption : QString();
}

}  // namespace flowchart
