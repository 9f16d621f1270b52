#include "flowchart/constructor_check.h"

#include <QSet>

#include "flowchart/param_rules.h"
#include "program/opcode.h"
#include "wave/check_wave_format.h"

namespace flowchart {

namespace {

const QString Q = QStringLiteral("\"");
const QString CR = QStringLiteral("\r");

QString quoted(const QString& caption) {
    return Q + caption + Q;
}

QString missingVariable(const QString& caption) {
    return QStringLiteral("Команда ") + quoted(caption) + CR +
           QStringLiteral("содержит ссылку на несуществующую переменную!");
}

// Names the check looks references up in, compared without regard to case; an empty name
// names nothing.
class NameSet {
public:
    void add(const QString& name) {
        if (!name.isEmpty()) {
            names_.insert(name.toCaseFolded());
        }
    }
    bool has(const QString& name) const {
        return !name.isEmpty() && names_.contains(name.toCaseFolded());
    }

private:
    QSet<QString> names_;
};

struct Names {
    NameSet defined;     // every variable a block defines
    NameSet input;       // the variables of the two key-input blocks
    NameSet messageIds;  // the variables of the two message-ID blocks
    NameSet logins;      // the variables a voice-mail login may refer to
};

Names collect(const Diagram& d) {
    Names n;
    for (const TCommand& c : d.CmdArray) {
        const QString& p1 = c.Params[0].Value;
        if (const int p = declaredParam(c.Opcode); p != 0) {
            n.defined.add(c.Params[p - 1].Value);
        }
        switch (c.Opcode) {
            case opInputUntilKey:
            case opInputCount:
                n.input.add(p1);
                n.logins.add(p1);
                break;
            case opCreateVar:
                n.logins.add(p1);
                break;
            case opGetLastVoiceMailID:
            case opGetMessageID:
                n.messageIds.add(p1);
                break;
            default:
                break;
        }
    }
    return n;
}

bool pairIs(const Diagram& d, const TCommand& c, int32_t opcode) {
    return d.validBlock(c.PairIndex) && d.CmdArray[c.PairIndex].Opcode == opcode;
}

// The rule of one block: its message, empty when it passes.
QString blockRule(const Diagram& d, const Names& n, const TCommand& c) {
    const QString& C = c.Caption;
    const QString& p1 = c.Params[0].Value;
    const QString& p2 = c.Params[1].Value;
    if (takesMailboxNumber(c.Opcode)) {
        return n.input.has(p1) ? QString() : missingVariable(C);
    }
    switch (c.Opcode) {
        case opPlayFile:
            return CheckFile(C, p1);
        case opIfEqual:
            if (!n.defined.has(p1)) {
                return QStringLiteral(
                    "Команда \"ЕСЛИ РАВНО\" содержит ссылку на несуществующую переменную!");
            }
            if (!pairIs(d, c, opEndIf)) {
                return QStringLiteral("Команда \"ЕСЛИ РАВНО\" не связана с \"КОНЕЦ ЕСЛИ\"!");
            }
            return {};
        case opEndIf:
            return pairIs(d, c, opIfEqual)
                       ? QString()
                       : QStringLiteral("\"КОНЕЦ ЕСЛИ\" не связан с командой \"ЕСЛИ РАВНО\"!");
        case opGoto:
            if (!pairIs(d, c, opLabel)) {
                return QStringLiteral("Неверная ссылка в команде перехода!");
            }
            if (p1 != d.CmdArray[c.PairIndex].Params[0].Value) {
                return QStringLiteral("Имя метки команды перехода не совпадает") + CR +
                       QStringLiteral("с именем метки в команде \"Метка\"!");
            }
            return {};
        case opLabel:
            return c.PairIndex < 0 ? QString()
                                   : QStringLiteral("Метка содержит ссылку на команду!");
        case opDial:
            if (p1.isEmpty() || !telephoneTextOk(p1, d.VarNames)) {
                return QStringLiteral("Команда \"Набрать номер\" содержит") + CR +
                       QStringLiteral("неправильный номер!");
            }
            return {};
        case opRecordVoiceMail: {
            if (QString m = CheckFile(C, p2); !m.isEmpty()) {
                return m;
            }
            // A login "%name%" refers to a variable; an empty login refers to nothing.
            const QString login = p1.trimmed();
            if (login.startsWith(QLatin1Char('%')) &&
                !n.logins.has(login.size() >= 2 ? login.mid(1, login.size() - 2) : QString())) {
                return missingVariable(C);
            }
            return {};
        }
        case opDeleteVoiceMail:
            return n.messageIds.has(p1) ? QString() : missingVariable(C);
        case opPlayVoiceMail:
            if (!n.messageIds.has(p1)) {
                return missingVariable(C);
            }
            if (p2.trimmed().isEmpty()) {
                return QStringLiteral("В команде ") + quoted(C) + CR +
                       QStringLiteral("не указан формат даты!");
            }
            return {};
        case opCheckBoxPassword:
            if (!n.input.has(p1) || !n.input.has(p2)) {
                return QStringLiteral("Команда \"Проверить пароль ящика\" содержит") + CR +
                       QStringLiteral("ссылку на несуществующую переменную!");
            }
            return {};
        case opLogEvent:
            if (!eventTextOk(p2, d.VarNames)) {
                return QStringLiteral("Команда ") + quoted(C) + QStringLiteral(" содержит") + CR +
                       QStringLiteral("ссылку на несуществующую переменную!");
            }
            return {};
        case opSetVar:
        case opIncVar:
            return n.defined.has(p1) ? QString() : missingVariable(C);
        default:
            return {};
    }
}

}  // namespace

QString CheckFile(const QString& caption, const QString& fileName) {
    if (fileName.size() >= 100) {
        return QStringLiteral("Команда ") + quoted(caption) +
               QStringLiteral(" содержит имя файла,") + CR +
               QStringLiteral("длина которого 100 и более символов!");
    }
    bool badFormat = false;
    if (!wave::CheckWaveFormat(fileName, badFormat)) {
        return QStringLiteral("В команде ") + quoted(caption) +
               QStringLiteral(" указан неверный аудиофайл!");
    }
    if (badFormat) {
        return QStringLiteral("В команде ") + quoted(caption) + QStringLiteral(" формат") + CR +
               QStringLiteral("аудиофайла не совпадает с форматом, используемым") + CR +
               QStringLiteral("Автосекретарем Velmor: 8 бит, моно, 11,025 кГц.");
    }
    return {};
}

std::optional<CheckFailure> CheckConstructor(const Diagram& d) {
    const Names names = collect(d);
    for (int i = 0; i < d.blockCount(); ++i) {
        if (QString m = blockRule(d, names, d.CmdArray[i]); !m.isEmpty()) {
            return CheckFailure{i, m};
        }
    }
    return std::nullopt;
}

}  // namespace flowchart
