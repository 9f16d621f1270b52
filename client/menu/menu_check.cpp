#include "menu_check.h"

#include "stored_menu.h"
#include "text/cp1251.h"

namespace menu {

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

QString quoted(const char* text) {
    return QLatin1Char('"') + u(text) + QLatin1Char('"');
}

class TreeChecker {
public:
    TreeChecker(const MenuTree& tree, const WaveFormatCheck& checkWave)
        : tree_(tree), checkWave_(checkWave) {}

    MenuCheckResult run() {
        for (const TMenuLevel& level : tree_.levels) {
            if (!checkLevel(level)) {
                return {false, message_};
            }
        }
        return {};
    }

private:
    const MenuTree& tree_;
    const WaveFormatCheck& checkWave_;
    QString message_;

    bool fail(const QString& message) {
        message_ = message;
        return false;
    }

    bool CheckFile(const QString& m, const QString& file, const QString& slot = {}) {
        // A path the stored field cannot hold whole would be cut or garbled on saving.
        const QString where = slot.isEmpty() ? QString() : u(" (%1)").arg(slot);
        if (file.size() > storedlevel::kFileChars) {
            return fail(u("В меню \"%1\" путь к аудиофайлу%2 длиннее %3 символов!")
                            .arg(m, where)
                            .arg(storedlevel::kFileChars));
        }
        if (!cp1251::fits(file)) {
            return fail(u("В меню \"%1\" путь к аудиофайлу%2 содержит символы, которых нет в "
                          "кодировке Windows-1251!")
                            .arg(m, where));
        }
        bool badFormat = false;
        if (checkWave_(file, &badFormat) && !badFormat) {
            return true;
        }
        if (badFormat) {
            return fail(u("Меню: \"%1\".\rАудиофайл: \"%2\".\r\rФормат аудиофайла не совпадает "
                          "с форматом, используемым\rАвтосекретарем Velmor: 8 бит, моно, "
                          "11,025 кГц.")
                            .arg(m, file));
        }
        if (slot.isEmpty()) {
            return fail(u("В меню \"%1\" указан неверный аудиофайл!").arg(m));
        }
        return fail(u("В меню \"%1\" указан неверный аудиофайл (%2)!").arg(m, slot));
    }

    bool refersToLevel(const QString& value) const {
        bool ok = false;
        const int id = value.toInt(&ok);
        return ok && tree_.levelIndexOf(id) >= 0;
    }

    bool CheckCMD(const TCMD& action, const QString& m) {
        const QString a = ActionName(action.Kind);
        const auto& p = action.Params;
        switch (action.Kind) {
            case akGoToMenu:
                if (p[0].Value.isEmpty()) {
                    return fail(
                        u("В меню \"%1\" не выбрано подменю \rдля действия \"%2\"!").arg(m, a));
                }
                if (!refersToLevel(p[0].Value)) {
                    return fail(
                        u("В меню \"%1\" для действия \"%2\" указано неверное подменю!").arg(m, a));
                }
                return true;
            case akDial:
                if (p[dpNumber].Value.trimmed().isEmpty()) {
                    return fail(u("В меню \"%1\" для действия \"%2\" не указан номер!").arg(m, a));
                }
                if (p[dpTimeOut].Value.trimmed().isEmpty()) {
                    return fail(
                        u("В меню \"%1\" для действия \"%2\" не указан тайм-аут!").arg(m, a));
                }
                if (p[dpControl].Value != dialControlYes()) {
                    return true;
                }
                if (p[dpBusyLevel].Value.isEmpty()) {
                    return fail(
                        u("В меню \"%1\" для действия \"%2\" не выбрано подменю!").arg(m, a));
                }
                if (!refersToLevel(p[dpBusyLevel].Value)) {
                    return fail(u("В меню \"%1\"  для действия \"%2\" указано неверное подменю!")
                                    .arg(m, a));
                }
                if (p[dpNoAnswerLevel].Value.isEmpty()) {
                    return fail(
                        u("В меню \"%1\"  для действия \"%2\" не выбрано подменю!").arg(m, a));
                }
                if (!refersToLevel(p[dpNoAnswerLevel].Value)) {
                    return fail(u("В меню \"%1\"  для действия \"%2\" указано неверное подменю!")
                                    .arg(m, a));
                }
                return true;
            case akCallSubroutine:
                if (p[0].Value.isEmpty()) {
                    return fail(u("В меню \"%1\" не указана подпрограмма!").arg(m));
                }
                return true;
            default:
                return true;
        }
    }

    bool checkTable(const TMenuLevel& level, const QString& m) {
        for (const TCMD& action : level.Actions) {
            if (!CheckCMD(action, m)) {
                return false;
            }
        }
        return true;
    }

    bool checkLevel(const TMenuLevel& l) {
        const QString m = tree_.contains(l.NodeId) ? tree_.text(l.NodeId) : u("@@Unknown Menu@@");
        switch (l.LevelType) {
            case mlMainMenu:
                return CheckFile(m, l.AudioFile) && checkTable(l, m);
            case mlCommonMenu:
                if (l.AudioEnabled && !CheckFile(m, l.AudioFile)) {
                    return false;
                }
                if (l.UseActionTable == 0) {
                    return CheckCMD(l.OneAction, m);
                }
                return checkTable(l, m);
            case mlVoiceMailRecord:
                if (!CheckFile(m, l.AudioFile) || !CheckFile(m, l.GreetingFile, u("приветствие"))) {
                    return false;
                }
                if (l.Login.trimmed().isEmpty()) {
                    return fail(u("В меню \"%1\" не указан логин пользователя!").arg(m));
                }
                return checkTable(l, m);
            case mlVoiceMailBox:
                return CheckFile(m, l.BoxNoFile, quoted("введите номер ящика")) &&
                       CheckFile(m, l.BoxNotFoundFile, quoted("неправильный номер ящика")) &&
                       checkTable(l, m);
            case mlVoiceMailPassword:
                return CheckFile(m, l.PasswordFile, quoted("введите пароль")) &&
                       CheckFile(m, l.WrongPasswordFile, quoted("неправильный пароль")) &&
                       CheckFile(m, l.AudioFile) && checkTable(l, m);
            case mlVoiceMailListen:
                return CheckFile(m, l.HearActsFile, u("действия при прослушивании")) &&
                       CheckFile(m, l.NavigateFile, u("действия при перемещении")) &&
                       CheckFile(m, l.BoxEmptyFile, quoted("ящик пуст")) &&
                       CheckFile(m, l.EndListFile, quoted("конец списка")) && checkTable(l, m);
            default:
                return checkTable(l, m);
        }
    }
};

}  // namespace

MenuCheckResult CheckMenuTree(const MenuTree& tree, const WaveFormatCheck& checkWave) {
    return TreeChecker(tree, checkWave).run();
}

}  // namespace menu
