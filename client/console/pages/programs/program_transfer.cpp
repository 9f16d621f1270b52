#include "program_transfer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <array>

#include "export_files.h"
#include "files/cut_save_text.h"
#include "files/folder_sweeps.h"
#include "files/leftovers.h"
#include "files/read_regular.h"
#include "files/whole_file.h"
#include "flowchart/constructor_check.h"
#include "message_kind.h"
#include "program/opcode.h"
#include "program_file.h"
#include "stored_algorithm.h"
#include "tree_blobs.h"

namespace programfile {

namespace {

// The pieces a prompt is copied in.
constexpr qint64 kCopyChunk = 64 * 1024;
// Cleared fields listed by name in the notice; the rest are counted.
constexpr int kListedFields = 10;

QString shownPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The ten prompt fields of a level, in the order they are carried.
std::array<QString*, 10> promptFields(menu::TMenuLevel& l) {
    return {&l.GreetingFile,      &l.BoxNoFile,    &l.BoxNotFoundFile, &l.PasswordFile,
            &l.WrongPasswordFile, &l.HearActsFile, &l.NavigateFile,    &l.BoxEmptyFile,
            &l.EndListFile,       &l.AudioFile};
}

// Writes head, body and prompts through a temporary file that replaces `fileName` only
// when all is written. The prompts are those `files` holds once the body is written. A
// failure to write names the file and the system's reason.
QString writeProgramFile(const QString& fileName, uint8_t kind,
                         const std::function<bool(QIODevice&)>& writeBody, const ExportFiles& files,
                         QString* notice) {
    wholefile::Writer out(fileName);
    wholefile::clearDeadSavesBeside(fileName, wholefile::SweepFor::Save);
    if (!out.open()) {
        return QStringLiteral("Ошибка создания файла!\r") + shownPath(fileName) +
               QLatin1Char('\r') + out.error();
    }
    const QByteArray head = fileHead(kind);
    SectionWrite written = SectionWrite::DeviceFailed;
    TFileItem prompt;
    QString unreadable;
    if (out.write(head) && writeBody(out.device())) {
        written = writeFileSection(out.device(), files.items(), &prompt, &unreadable);
    }
    if (written == SectionWrite::PromptUnreadable) {
        return QStringLiteral("Ошибка при экспорте аудиофайлов!\r") + shownPath(prompt.Path) +
               QLatin1Char('\r') + unreadable;
    }
    if (written == SectionWrite::PromptTooBig) {
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        return QStringLiteral(
                   "Ошибка при экспорте аудиофайлов!\rАудиофайл \"%1\" занимает %2 байт, а "
                   "импорт программы принимает аудиофайлы не больше %3 байт.")
            .arg(shownPath(prompt.Path),
                 russian.toString(static_cast<qlonglong>(QFileInfo(prompt.Path).size())),
                 russian.toString(static_cast<qlonglong>(kMaxPromptBytes)));
    }
    if (written != SectionWrite::Done || !out.commit()) {
        // A write the file refused says why on its device; the rest, on the writer.
        const QString why = out.error().isEmpty() ? out.device().errorString() : out.error();
        return QStringLiteral("Ошибка записи файла!\r") + shownPath(fileName) + QLatin1Char('\r') +
               why;
    }
    if (notice) {
        *notice = wholefile::leftBesideText(shownPath(fileName), out.notes());
    }
    return {};
}

}  // namespace

QString ExportAlgorithm(const QString& fileName, const flowchart::Diagram& diagram,
                        QString* notice) {
    // An import would refuse the file: the work could not come back from it.
    if (const auto deep = flowchart::CheckForkDepth(diagram)) {
        return QStringLiteral("Алгоритм не может быть экспортирован.\r") + deep->message;
    }
    ExportFiles files;
    std::vector<TStoredCommand> commands;
    commands.reserve(diagram.CmdArray.size());
    for (int i = 0; i < diagram.blockCount(); ++i) {
        TStoredCommand stored = diagram.toStored(i);
        if (const int p = promptParam(stored.Opcode); p != 0) {
            // The field holds the short name alone: nothing of the local path is left after
            // its NUL.
            stored.param(p).fill(0);
            stored.setParamText(p, files.AddFile(diagram.CmdArray[i].Params[p - 1].Value));
        }
        commands.push_back(stored);
    }
    const QByteArray body = algorithmBody(commands, diagram.storedLinks());
    return writeProgramFile(
        fileName, kKindAlgorithm, [&](QIODevice& out) { return out.write(body) == body.size(); },
        files, notice);
}

QString ExportTree(const QString& fileName, const menu::MenuTree& tree, QString* notice) {
    // Neither an import nor the service would take it: the work could not be kept.
    if (const QString big = menu::storedSizeRefusal(tree); !big.isEmpty()) {
        return QStringLiteral("Дерево меню не может быть экспортировано.\r") + big;
    }
    ExportFiles files;
    // Each level goes out with its prompts under their short names, registered level by
    // level as the levels are written.
    const auto carry = [&](menu::TMenuLevel& level) {
        for (QString* field : promptFields(level)) {
            *field = files.AddFile(*field);
        }
    };
    return writeProgramFile(
        fileName, kKindTree, [&](QIODevice& out) { return writeTreeBody(out, tree, carry); }, files,
        notice);
}

QString importFolderName(const QString& fileName) {
    const QString name = candidateName(fileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")) {
        return QStringLiteral("Программа");
    }
    if (base.size() <= kImportFolderChars) {
        return base;
    }
    constexpr int kHashDigits = 5;
    const QByteArray hash =
        QCryptographicHash::hash(base.toUtf8(), QCryptographicHash::Sha1).toHex();
    return base.left(kImportFolderChars - kHashDigits - 1) + QLatin1Char('~') +
           QString::fromLatin1(hash.left(kHashDigits));
}

QString userImportRoot() {
    return QDir(QDir::homePath()).filePath(QStringLiteral(".porterly/Import"));
}

namespace {

QString readErrorText(ReadError e) {
    switch (e) {
        case ReadError::NotProgram:
            return QStringLiteral("Указанный файл не содержит программы!");
        case ReadError::UnknownKind:
            return QStringLiteral("Неизвестный тип данных!");
        case ReadError::WrongVersion:
            return QStringLiteral("Версия файла программы не поддерживается!");
        case ReadError::BadPromptName:
            return QStringLiteral("Файл программы содержит недопустимое имя аудиофайла!");
        case ReadError::Damaged:
        case ReadError::None:
            break;
    }
    return QStringLiteral("Файл программы повреждён!");
}

// The prompt names of the file section, found without regard to case.
class SectionNames {
public:
    explicit SectionNames(const std::vector<PromptEntry>& prompts) {
        for (const PromptEntry& e : prompts) {
            byFolded_.insert(e.name.toCaseFolded(), e.name);
        }
    }
    // The section's name for a field, or empty when the field names none.
    QString find(const QString& field) const { return byFolded_.value(field.toCaseFolded()); }

private:
    QHash<QString, QString> byFolded_;
};

// The import folder, made when missing; empty when it cannot be made or would lie
// outside the import root.
QString makeFolder(const QString& importRoot, const QString& name) {
    const QString folder = QDir(importRoot).filePath(name);
    if (!QDir().mkpath(folder)) {
        return {};
    }
    const QString root = QFileInfo(importRoot).canonicalFilePath();
    const QString made = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty() || !made.startsWith(root + QLatin1Char('/'))) {
        return {};
    }
    return folder;
}

enum class PromptCopy { Written, NotWritten, FileShrank };

// Copies one prompt from the program file into the folder under its short name, through a
// temporary file renamed into place. A link of that name is removed first, so that the
// write never lands outside the folder. The program file no longer holding the prompt's
// bytes (it shrank since it was read) leaves the folder's file as it was. `why` receives
// the reason of a prompt not written.
PromptCopy writePrompt(QIODevice& in, const PromptEntry& e, const QString& folder, QString* why) {
    const QString path = QDir(folder).filePath(e.name);
    QFile link(path);
    if (QFileInfo(path).isSymLink() && !link.remove()) {
        *why = link.errorString();
        return PromptCopy::NotWritten;
    }
    wholefile::Options options;
    options.followLink = false;
    wholefile::Writer out(path, options);
    if (!out.open()) {
        *why = out.error();
        return PromptCopy::NotWritten;
    }
    if (!in.seek(e.offset)) {
        return PromptCopy::FileShrank;
    }
    for (qint64 copied = 0; copied < e.size;) {
        const QByteArray chunk = in.read(std::min(kCopyChunk, e.size - copied));
        if (chunk.isEmpty()) {
            return PromptCopy::FileShrank;
        }
        if (!out.write(chunk)) {
            *why = out.error();
            return PromptCopy::NotWritten;
        }
        copied += chunk.size();
    }
    if (!out.commit()) {
        *why = out.error();
        return PromptCopy::NotWritten;
    }
    return PromptCopy::Written;
}

Imported refused(const QString& error) {
    Imported r;
    r.error = error;
    return r;
}

// Where a prompt field points after the import: the prompt's path in the folder, or empty
// (noted in `r`) when the file holds no such prompt or the path is too long for the field
// (the checks and the upload take fewer than 100 characters).
QString resolvePrompt(const QString& field, const SectionNames& names, const QString& folder,
                      Imported& r) {
    const QString name = names.find(field);
    if (name.isEmpty()) {
        r.cleared << field;
        return {};
    }
    const QString path = QDir(folder).filePath(name);
    if (path.size() >= kParamMaxChars) {
        r.tooLong << path;
        return {};
    }
    return path;
}

// The stored algorithm's prompt fields resolved: those that point nowhere are cleared in the
// records, the others are kept in `found` to be set once the diagram is built.
void resolveAlgorithmPrompts(ParsedFile& f, const SectionNames& names, const QString& folder,
                             std::vector<std::pair<int, QString>>& found, Imported& r) {
    for (size_t i = 0; i < f.commands.size(); ++i) {
        TStoredCommand& cmd = f.commands[i];
        const int p = promptParam(cmd.Opcode);
        const QString field = p != 0 ? cmd.paramText(p) : QString();
        if (field.isEmpty()) {
            continue;
        }
        const QString path = resolvePrompt(field, names, folder, r);
        if (path.isEmpty()) {
            cmd.setParamText(p, {});
        } else {
            found.emplace_back(static_cast<int>(i), path);
        }
    }
}

void resolveTreePrompts(menu::MenuTree& tree, const SectionNames& names, const QString& folder,
                        Imported& r) {
    for (menu::TMenuLevel& level : tree.levels) {
        for (QString* field : promptFields(level)) {
            if (!field->isEmpty()) {
                *field = resolvePrompt(*field, names, folder, r);
            }
        }
    }
}

}  // namespace

Imported ImportProgram(const QString& fileName, const QString& importRoot) {
    // An export of this file that a crash cut off gives the file its earlier content back; a
    // file whose earlier content is elsewhere is not read.
    const QString target = wholefile::targetOf(fileName, true);
    wholefile::clearDeadSavesBeside(target);
    const wholefile::Cleared settled = wholefile::settle(target);
    const wholefile::CutSaveText said = wholefile::cutSaveText(shownPath(fileName), settled);
    if (!settled.notPutBack.isEmpty()) {
        return refused(said.text);
    }
    QFile in;
    files::ReadRefusal refusal;
    if (!files::openRegular(in, fileName, &refusal)) {
        return refused(QStringLiteral("Ошибка открытия файла!\r") + shownPath(fileName) +
                       QLatin1Char('\r') + refusal.reasonRu());
    }
    Imported r = ImportProgram(in, fileName, importRoot);
    r.cutSave = said;
    return r;
}

Imported ImportProgram(QIODevice& in, const QString& fileName, const QString& importRoot) {
    ParsedFile f = readProgramFile(in);
    if (f.error != ReadError::None) {
        return refused(readErrorText(f.error));
    }
    if (f.kind == 0) {
        return {};
    }

    // Everything is checked before anything is written.
    Imported r;
    const SectionNames names(f.prompts);
    const QString folder = QDir(importRoot).filePath(importFolderName(fileName));
    std::vector<std::pair<int, QString>> algorithmPrompts;
    if (f.kind == kKindAlgorithm) {
        resolveAlgorithmPrompts(f, names, folder, algorithmPrompts, r);
        flowchart::Diagram diagram;
        if (const QString e = diagram.loadStored(f.commands, f.links); !e.isEmpty()) {
            return refused(storedAlgorithmProblem(e, false));
        }
        r.diagram = std::move(diagram);
    } else {
        menu::LoadedTree loaded = loadTree(in, f);
        if (!loaded.tree) {
            return refused(loaded.error);
        }
        resolveTreePrompts(*loaded.tree, names, folder, r);
        r.tree = std::move(loaded.tree);
    }

    r.folder = makeFolder(importRoot, importFolderName(fileName));
    if (r.folder.isEmpty()) {
        return refused(QStringLiteral("Ошибка создания папки \"%1\"!").arg(shownPath(folder)));
    }
    for (const PromptEntry& e : f.prompts) {
        QString why;
        switch (writePrompt(in, e, r.folder, &why)) {
            case PromptCopy::Written:
                break;
            case PromptCopy::NotWritten:
                r.promptsFailed << shownPath(QDir(r.folder).filePath(e.name)) +
                                       QStringLiteral(": ") + why;
                break;
            case PromptCopy::FileShrank:
                // Changed under the import: what it holds now is not what was checked.
                return refused(readErrorText(ReadError::Damaged));
        }
    }
    if (r.diagram) {
        for (const auto& [block, path] : algorithmPrompts) {
            const int row = promptParam(r.diagram->CmdArray[block].Opcode) - 1;
            r.diagram->setParamValue(block, row, path);
        }
    }
    return r;
}

namespace {

// A notice that lists paths, the first few by name.
Notice listed(const QString& title, const QStringList& paths, MsgType type = MsgType::Warning) {
    QStringList shown = paths.mid(0, kListedFields);
    if (paths.size() > kListedFields) {
        shown << QStringLiteral("... и ещё %1").arg(paths.size() - kListedFields);
    }
    return {title + QLatin1Char('\r') + shown.join(QLatin1Char('\r')), static_cast<int>(type)};
}

}  // namespace

std::vector<Notice> importNotices(const Imported& imported) {
    std::vector<Notice> notices;
    if (!imported.cutSave.text.isEmpty()) {
        notices.push_back(
            {imported.cutSave.text,
             static_cast<int>(imported.cutSave.warning ? MsgType::Warning : MsgType::Information)});
    }
    if (!imported.promptsFailed.isEmpty()) {
        notices.push_back(listed(QStringLiteral("Ошибка при импорте аудиофайлов!"),
                                 imported.promptsFailed, MsgType::Error));
    }
    if (!imported.cleared.isEmpty()) {
        notices.push_back(
            listed(QStringLiteral("Этих аудиофайлов нет в файле программы, ссылки на них очищены:"),
                   imported.cleared));
    }
    if (!imported.tooLong.isEmpty()) {
        notices.push_back(listed(QStringLiteral("Пути этих аудиофайлов длиной 100 и более "
                                                "символов, ссылки на них очищены:"),
                                 imported.tooLong));
    }
    return notices;
}

}  // namespace programfile
