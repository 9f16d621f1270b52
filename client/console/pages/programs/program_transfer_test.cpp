// Export and import of program files on disk: round trips byte for byte, every truncation
// and every hostile file refused with nothing written, prompt fields that name no prompt of
// the file cleared, and prompts written only inside their own import folder.

#include "program_transfer.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "default_prompts.h"
#include "files/fifo_test_util.h"
#include "files/file_size_limit_test_util.h"
#include "files/folder_sweeps.h"
#include "files/forged_journal_test_util.h"
#include "files/killed_writer_test_util.h"
#include "files/leftover_names.h"
#include "files/other_user_test_util.h"
#include "flowchart/diagram_check.h"
#include "program_file.h"
#include "programs_test_support.h"
#include "sample_trees.h"
#include "text/cp1251.h"
#include "tree_blobs.h"
#include "wire/byte_io.h"

namespace {

using namespace programfile;
using namespace programstest;

class ProgramTransferTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("data/Import"));
    QString source = dir.filePath(QStringLiteral("source"));
    QString hello = writeFile(source + "/hello.wav", prompt(300, '\x70'));
    QString other = writeFile(source + "/other/hello.wav", prompt(200, '\x90'));
    QString greet = writeFile(source + "/greet.wav", prompt(100, '\x80'));

    QString path(const QString& name) { return dir.filePath(name); }
};

QString promptOf(const flowchart::Diagram& d, int32_t opcode, int nth = 0) {
    for (const flowchart::TCommand& c : d.CmdArray) {
        if (c.Opcode == opcode && nth-- == 0) {
            return c.Params[promptParam(opcode) - 1].Value;
        }
    }
    return {};
}

TEST_F(ProgramTransferTest, AnAlgorithmTravelsWithItsPromptsAndComesBackByteForByte) {
    const flowchart::Diagram d = promptAlgorithm(hello, greet, other);
    const QString first = path("first.alg");
    ASSERT_EQ(ExportAlgorithm(first, d), QString());

    const Imported in = ImportProgram(first, root);
    ASSERT_EQ(in.error, QString());
    ASSERT_TRUE(in.diagram);
    EXPECT_TRUE(in.cleared.isEmpty());
    EXPECT_TRUE(in.promptsFailed.isEmpty());
    EXPECT_EQ(in.folder, root + "/first");
    EXPECT_EQ(contents(root),
              QStringList({"first", "first/greet.wav", "first/hello.wav", "first/hello1.wav"}));
    EXPECT_EQ(readFile(root + "/first/hello.wav"), readFile(hello));
    EXPECT_EQ(readFile(root + "/first/hello1.wav"), readFile(other));
    EXPECT_EQ(readFile(root + "/first/greet.wav"), readFile(greet));
    // The prompt fields point into the folder; everything else is as exported.
    EXPECT_EQ(promptOf(*in.diagram, opPlayFile), root + "/first/hello.wav");
    EXPECT_EQ(promptOf(*in.diagram, opRecordVoiceMail), root + "/first/greet.wav");
    EXPECT_EQ(promptOf(*in.diagram, opPlayFile, 1), root + "/first/hello1.wav");
    EXPECT_EQ(in.diagram->storedLinks(), d.storedLinks());
    EXPECT_EQ(in.diagram->VarNames, d.VarNames);

    const QString second = path("second.alg");
    ASSERT_EQ(ExportAlgorithm(second, *in.diagram), QString());
    EXPECT_EQ(readFile(second), readFile(first));
    // Nothing of the local folders travels.
    EXPECT_FALSE(readFile(first).contains(QDir(source).dirName().toUtf8()));
}

TEST_F(ProgramTransferTest, AMenuTreeTravelsWithItsPromptsAndComesBackByteForByte) {
    const menu::MenuTree t = promptTree(hello, other, greet);
    const QString first = path("menu.mnu");
    ASSERT_EQ(ExportTree(first, t), QString());

    const Imported in = ImportProgram(first, root);
    ASSERT_EQ(in.error, QString());
    ASSERT_TRUE(in.tree);
    EXPECT_TRUE(in.cleared.isEmpty());
    // Each distinct file once, in the order levels and fields were walked.
    EXPECT_EQ(contents(root),
              QStringList({"menu", "menu/greet.wav", "menu/hello.wav", "menu/hello1.wav"}));
    ASSERT_EQ(in.tree->levels.size(), 3u);
    EXPECT_EQ(in.tree->levels[0].AudioFile, root + "/menu/hello.wav");
    EXPECT_EQ(in.tree->levels[1].AudioFile, root + "/menu/hello1.wav");
    EXPECT_EQ(in.tree->levels[2].GreetingFile, root + "/menu/greet.wav");
    EXPECT_EQ(menu::treeText(*in.tree), menu::treeText(t));

    const QString second = path("again.mnu");
    ASSERT_EQ(ExportTree(second, *in.tree), QString());
    EXPECT_EQ(readFile(second), readFile(first));
}

// Program files travel between sites and versions: a tree with every level type, every kind
// of reference and prompts that share a name must keep giving exactly these bytes.
TEST_F(ProgramTransferTest, AMenuTreeFileKeepsItsExactBytes) {
    menu::MenuTree t = menu::sample::everyKindTree(QStringLiteral("/opt/porterly/"));
    t.levels[0].AudioFile = hello;
    t.levels[1].AudioFile = other;
    t.levels[1].GreetingFile = greet;
    t.levels[4].AudioFile = hello;
    const QString file = path("every.mnu");
    ASSERT_EQ(ExportTree(file, t), QString());
    const QByteArray bytes = readFile(file);
    EXPECT_EQ(bytes.size(), 48748);
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString(),
              "6c3d00c2e692c86af7b45d57c3caa1626d7bbe7cfc08c5a93deb6800d7c34d67");
}

// A tree's two stored forms, each as a hash of its pieces and its length, taken piece by
// piece as they are made (a big tree's forms are tens of megabytes).
std::array<size_t, 4> storedForms(const menu::MenuTree& tree) {
    std::array<size_t, 4> out{};
    const auto into = [](size_t& hash, size_t& size) {
        return [&](const QByteArray& piece) {
            hash = qHashMulti(hash, piece);
            size += static_cast<size_t>(piece.size());
            return true;
        };
    };
    menu::writeLevelsBlob(tree, into(out[0], out[1]));
    menu::writeTreeText(tree, into(out[2], out[3]));
    return out;
}

// Trees far deeper and wider than anyone builds by hand come back from their file whole.
TEST_F(ProgramTransferTest, BigTreesComeBackFromTheirFile) {
    const struct {
        const char* name;
        menu::MenuTree tree;
    } cases[] = {{"chain", menu::sample::chainTree(5000)},
                 {"siblings", menu::sample::siblingTree(15000)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + ".mnu");
        ASSERT_EQ(ExportTree(file, c.tree), QString());
        const Imported in = ImportProgram(file, root);
        ASSERT_EQ(in.error, QString());
        ASSERT_TRUE(in.tree);
        EXPECT_EQ(in.tree->nodeCount(), c.tree.nodeCount());
        EXPECT_EQ(storedForms(*in.tree), storedForms(c.tree));
    }
}

TEST_F(ProgramTransferTest, EveryTruncationIsRefusedWithNothingWritten) {
    const QString alg = path("cut.alg");
    const QString mnu = path("cut.mnu");
    ASSERT_EQ(ExportAlgorithm(alg, promptAlgorithm(hello, greet, other)), QString());
    ASSERT_EQ(ExportTree(mnu, promptTree(hello, other, greet)), QString());
    for (const QString& file : {alg, mnu}) {
        QFile f(file);
        for (qint64 size = f.size() - 1; size >= 0; --size) {
            ASSERT_TRUE(f.resize(size));
            const Imported in = ImportProgram(file, root);
            ASSERT_FALSE(in.error.isEmpty()) << size;
            ASSERT_FALSE(in.diagram || in.tree) << size;
        }
    }
    EXPECT_FALSE(QFileInfo::exists(root));
}

// A file measured when it was opened, that keeps telling that size after it was cut short:
// a program file between its check and its use while another console exports over it.
class CutAfterItsCheck : public QFile {
public:
    using QFile::QFile;
    bool open(OpenMode mode) override {
        const bool ok = QFile::open(mode);
        measured_ = QFile::size();
        return ok;
    }
    qint64 size() const override { return measured_; }
    // Cuts the file on disk to `size` bytes.
    bool cut(qint64 size) { return QFile(fileName()).resize(size); }

private:
    qint64 measured_ = 0;
};

// What the file no longer holds when the import comes to read it (a tree's levels or text, a
// prompt) refuses the import, never crashes it, and leaves the editor's content as it was.
TEST_F(ProgramTransferTest, AFileCutBetweenItsCheckAndItsUseIsRefused) {
    const QString mnu = path("shrinking.mnu");
    menu::MenuTree chain = menu::sample::chainTree(300);
    chain.levels[0].AudioFile = hello;
    ASSERT_EQ(ExportTree(mnu, chain), QString());
    const QString alg = path("shrinking.alg");
    ASSERT_EQ(ExportAlgorithm(alg, promptAlgorithm(hello, greet, other)), QString());
    const QByteArray wholeTree = readFile(mnu);
    const QByteArray wholeAlgorithm = readFile(alg);

    // The tree's forms are read again once the file is checked: cut meanwhile, they are damaged.
    QFile file(mnu);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ParsedFile tree = readProgramFile(file);
    ASSERT_EQ(tree.error, ReadError::None);
    ASSERT_GT(tree.levels.size, 16 * 4096) << "the levels run over pages of their own";
    ASSERT_GT(tree.treeText.size, 4 * 4096) << "and so does the text";
    for (const qint64 cut : {tree.treeText.offset + 1, tree.levels.offset + 4096}) {
        SCOPED_TRACE(cut);
        ASSERT_TRUE(QFile(mnu).resize(cut));
        const menu::LoadedTree loaded = loadTree(file, tree);
        EXPECT_FALSE(loaded.tree);
        EXPECT_TRUE(loaded.error.startsWith(QStringLiteral("Сохранённое дерево меню повреждено")))
            << loaded.error.toStdString();
        writeFile(mnu, wholeTree);
    }
    EXPECT_TRUE(loadTree(file, tree).tree);
    file.close();

    // A prompt that is no longer there when it is unpacked.
    struct Case {
        const char* what;
        QString file;
        const QByteArray& whole;
    } cases[] = {{"a tree", mnu, wholeTree}, {"an algorithm", alg, wholeAlgorithm}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CutAfterItsCheck in(c.file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        ASSERT_TRUE(in.cut(c.whole.size() - 10));
        const Imported r = ImportProgram(in, c.file, root);
        EXPECT_EQ(r.error, QStringLiteral("Файл программы повреждён!")) << r.error.toStdString();
        EXPECT_FALSE(r.tree || r.diagram);
        writeFile(c.file, c.whole);
    }
    // Whole again, both come in whole.
    EXPECT_TRUE(ImportProgram(mnu, root).tree);
    EXPECT_TRUE(ImportProgram(alg, root).diagram);
}

TEST_F(ProgramTransferTest, HostileFilesAreRefusedAndNothingLandsOutsideTheFolder) {
    const QString exported = path("good.alg");
    ASSERT_EQ(ExportAlgorithm(exported, promptAlgorithm(hello, greet, other)), QString());
    const QByteArray good = readFile(exported);
    const ParsedFile parsed = [&] {
        QFile f(exported);
        f.open(QIODevice::ReadOnly);
        return readProgramFile(f);
    }();
    ASSERT_EQ(parsed.prompts.size(), 3u);
    const qint64 nameAt = parsed.prompts[0].offset - 4 - 10;  // "hello.wav" and its NUL
    const qint64 sectionAt = nameAt - 4 - 4;                  // F, then L

    // Each file is the good one with one field changed.
    const auto patched = [&](qint64 at, const QByteArray& bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    const auto i32 = [](int32_t v) {
        QByteArray b;
        wire::putI32(b, 0, v);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        QString error;
    };
    const QString damaged = QStringLiteral("Файл программы повреждён!");
    const QString badName = QStringLiteral("Файл программы содержит недопустимое имя аудиофайла!");
    const std::vector<Case> cases = {
        {"a name up and out", patched(nameAt, "../x.wavv"), badName},
        {"an absolute name", patched(nameAt, "/tmp/x.wa"), badName},
        {"a second name in other case", patched(nameAt, "GREET.WAV"), badName},
        {"a huge block count", patched(6, i32(0x20000000)), damaged},
        {"a huge file count", patched(sectionAt, i32(0x7FFFFFF0)), damaged},
        {"a huge prompt size", patched(parsed.prompts[0].offset - 4, i32(0x7FFFFFF0)), damaged},
        {"another version", patched(4, QByteArray("\x02\x01", 2)),
         QStringLiteral("Версия файла программы не поддерживается!")},
        {"a fork without its join",
         [&] {
             QByteArray b = good;
             for (size_t i = 0; i < parsed.commands.size(); ++i) {
                 if (parsed.commands[i].Opcode == opIfEqual) {
                     wire::putI32(b, 6 + 4 + qint64(i) * kStoredCommandSize + 409, -1);
                 }
             }
             return b;
         }(),
         QStringLiteral("Алгоритм повреждён и не может быть загружен.")},
    };
    const QString outside = writeFile(path("outside/x.wav"), "keep");
    for (const Case& c : cases) {
        const QString file = writeFile(path("hostile.alg"), c.bytes);
        const Imported in = ImportProgram(file, root);
        EXPECT_EQ(in.error, c.error) << c.what;
        EXPECT_FALSE(in.diagram) << c.what;
        EXPECT_FALSE(QFileInfo::exists(root)) << c.what;
    }
    EXPECT_EQ(readFile(outside), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("data/x.wav")));
}

TEST_F(ProgramTransferTest, PromptsAreWrittenInPlaceOfLinksAndReplaceEarlierCopies) {
    const QString file = path("prog.alg");
    ASSERT_EQ(ExportAlgorithm(file, promptAlgorithm(hello, greet, other)), QString());
    const QString folder = root + "/prog";
    const QString outside = writeFile(path("outside/target.wav"), "keep");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(outside, folder + "/hello.wav"));
    writeFile(folder + "/greet.wav", "an earlier import");

    const Imported in = ImportProgram(file, root);
    ASSERT_EQ(in.error, QString());
    EXPECT_TRUE(in.promptsFailed.isEmpty());
    EXPECT_EQ(readFile(outside), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo(folder + "/hello.wav").isSymLink());
    EXPECT_EQ(readFile(folder + "/hello.wav"), readFile(hello));
    EXPECT_EQ(readFile(folder + "/greet.wav"), readFile(greet));

    // A folder that is a link out of the import root is refused.
    QDir(root).rename(QStringLiteral("prog"), QStringLiteral("moved"));
    ASSERT_TRUE(QFile::link(path("outside"), folder));
    const Imported refused = ImportProgram(file, root);
    EXPECT_EQ(
        refused.error,
        QStringLiteral("Ошибка создания папки \"%1\"!").arg(QDir::toNativeSeparators(folder)));
    EXPECT_EQ(contents(path("outside")), QStringList({"target.wav"}));
}

TEST_F(ProgramTransferTest, FieldsThatNameNoPromptOfTheFileAreClearedAndReported) {
    const QString missing = source + "/gone.wav";
    // Exported while the file is missing: the field travels as its path, with no prompt.
    flowchart::Diagram d = promptAlgorithm(hello, missing, missing);
    const QString alg = path("holes.alg");
    ASSERT_EQ(ExportAlgorithm(alg, d), QString());
    const Imported a = ImportProgram(alg, root);
    ASSERT_EQ(a.error, QString());
    EXPECT_EQ(a.cleared, QStringList({missing, missing}));
    EXPECT_EQ(promptOf(*a.diagram, opRecordVoiceMail), QString());
    EXPECT_EQ(promptOf(*a.diagram, opPlayFile, 1), QString());
    EXPECT_EQ(promptOf(*a.diagram, opPlayFile), root + "/holes/hello.wav");

    const QString mnu = path("holes.mnu");
    ASSERT_EQ(ExportTree(mnu, promptTree(missing, hello, missing)), QString());
    const Imported t = ImportProgram(mnu, root);
    ASSERT_EQ(t.error, QString());
    EXPECT_EQ(t.cleared, QStringList({missing, missing, missing}));
    EXPECT_EQ(t.tree->levels[0].AudioFile, QString());
    EXPECT_EQ(t.tree->levels[1].AudioFile, root + "/holes/hello.wav");

    // A folder so deep that a prompt's path would not fit its field.
    const QString deep = dir.filePath(QString(90, QLatin1Char('d')));
    const Imported far = ImportProgram(alg, deep);
    ASSERT_EQ(far.error, QString());
    EXPECT_EQ(far.tooLong, QStringList(deep + "/holes/hello.wav"));
    EXPECT_EQ(promptOf(*far.diagram, opPlayFile), QString());
    EXPECT_EQ(readFile(deep + "/holes/hello.wav"), readFile(hello));
    ASSERT_EQ(importNotices(far).size(), 2u);
    EXPECT_TRUE(importNotices(far)[1].text.startsWith(
        QStringLiteral("Пути этих аудиофайлов длиной 100 и более символов")));

    const std::vector<Notice> notices = importNotices(a);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].type, 48);
    EXPECT_EQ(notices[0].text, "Этих аудиофайлов нет в файле программы, ссылки на них очищены:\r" +
                                   missing + "\r" + missing);
}

TEST_F(ProgramTransferTest, FilesThatAreNoProgramChangeNothing) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QString error;
    };
    const std::vector<Case> cases = {
        {"not a program", "MZ\x90", QStringLiteral("Указанный файл не содержит программы!")},
        {"kind 5", QByteArray("KLD\x05\x01\x01", 6), QStringLiteral("Неизвестный тип данных!")},
        {"kind 0", QByteArray("KLD\x00", 4), QString()},
    };
    for (const Case& c : cases) {
        const Imported in = ImportProgram(writeFile(path("x.alg"), c.bytes), root);
        EXPECT_EQ(in.error, c.error) << c.what;
        EXPECT_FALSE(in.diagram || in.tree) << c.what;
    }
    EXPECT_EQ(ImportProgram(path("none.alg"), root).error,
              "Ошибка открытия файла!\r" + QDir::toNativeSeparators(path("none.alg")) + "\r" +
                  qt_error_string(ENOENT));
    EXPECT_FALSE(QFileInfo::exists(root));
}

// A FIFO given for a program file is refused at once with what it is, never waited on.
TEST_F(ProgramTransferTest, AFifoIsRefusedAtOnce) {
    const QString fifo = path("program.alg");
    ASSERT_TRUE(makeFifo(fifo));
    const auto in = readsWithoutWaiting(fifo, [&] { return ImportProgram(fifo, root).error; });
    ASSERT_TRUE(in) << "the import waited on the FIFO";
    EXPECT_EQ(*in, "Ошибка открытия файла!\r" + QDir::toNativeSeparators(fifo) +
                       "\rЭто не обычный файл, а канал (FIFO)");
    EXPECT_FALSE(QFileInfo::exists(root));
}

TEST_F(ProgramTransferTest, ImportFoldersHaveSafeNames) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"/x/prog.alg", "prog"},          {"/x/a.b.mnu", "a.b"},     {"/x/noext", "noext"},
        {"/x/.alg", "Программа"},         {"/x/..alg", "Программа"}, {"/x/...alg", "Программа"},
        {"/x/tab\there.alg", "tab_here"},
    };
    for (const auto& [file, folder] : cases) {
        EXPECT_EQ(importFolderName(QString::fromUtf8(file)), QString::fromUtf8(folder)) << file;
    }
    // Long names are shortened, the same name always alike, two names apart.
    EXPECT_EQ(importFolderName("/x/Двенадцать1.mnu"), "Двенадцать1");
    const QString a = importFolderName("/x/Меню приёма звонков отдела продаж.mnu");
    EXPECT_EQ(a.size(), kImportFolderChars);
    EXPECT_TRUE(a.startsWith("Меню п~")) << a.toStdString();
    EXPECT_EQ(importFolderName("/y/Меню приёма звонков отдела продаж.mnu"), a);
    EXPECT_NE(importFolderName("/x/Меню приёма звонков отдела кадров.mnu"), a);
}

// With a home folder of 30 characters and a program file name of 60, every prompt field
// of an imported tree keeps its prompt, a prompt name of 38 characters included.
TEST_F(ProgramTransferTest, ALongHomeAndFileNameKeepEveryPromptField) {
    QTemporaryDir top(QDir::tempPath() + QStringLiteral("/h-XXXXXX"));
    ASSERT_LT(top.path().size(), 29);
    const QString home = top.path() + "/" + QString(29 - top.path().size(), QLatin1Char('h'));
    ASSERT_EQ(home.size(), 30);
    ASSERT_TRUE(QDir().mkpath(home));
    const QByteArray homeBefore = qgetenv("HOME");
    qputenv("HOME", home.toUtf8());
    const QString importTo = userImportRoot();
    qputenv("HOME", homeBefore);
    EXPECT_EQ(importTo, home + "/.porterly/Import");

    // Every kind of level with its default prompts, the main menu's prompt named long.
    const QString console = source + "/";
    for (const menu::DefaultPrompt& p : menu::defaultPrompts()) {
        writeFile(menu::defaultPromptPath(console, p.file), prompt(50, '\x80'));
    }
    menu::MenuTree tree;
    const menu::TNodeId mainMenu = tree.addLevel(0, "Главное меню", menu::mlMainMenu, console);
    tree.levelOf(mainMenu)->AudioFile =
        writeFile(source + "/" + QString(34, QChar(u'п')) + ".wav", prompt(60, '\x70'));
    tree.addLevel(mainMenu, "Записать ГС", menu::mlVoiceMailRecord, console);
    tree.addListenChain(mainMenu, console);
    const QString file = path(QString(56, QChar(u'ф')) + ".mnu");
    ASSERT_EQ(ExportTree(file, tree), QString());

    const Imported in = ImportProgram(file, importTo);
    ASSERT_EQ(in.error, QString());
    EXPECT_TRUE(in.tooLong.isEmpty()) << in.tooLong.join('\n').toStdString();
    EXPECT_TRUE(in.cleared.isEmpty());
    ASSERT_TRUE(in.tree);
    ASSERT_EQ(in.tree->levels.size(), tree.levels.size());
    int fields = 0;
    for (size_t i = 0; i < tree.levels.size(); ++i) {
        const menu::TMenuLevel& before = tree.levels[i];
        const menu::TMenuLevel& after = in.tree->levels[i];
        for (auto field : {&menu::TMenuLevel::GreetingFile, &menu::TMenuLevel::BoxNoFile,
                           &menu::TMenuLevel::BoxNotFoundFile, &menu::TMenuLevel::PasswordFile,
                           &menu::TMenuLevel::WrongPasswordFile, &menu::TMenuLevel::HearActsFile,
                           &menu::TMenuLevel::NavigateFile, &menu::TMenuLevel::BoxEmptyFile,
                           &menu::TMenuLevel::EndListFile, &menu::TMenuLevel::AudioFile}) {
            if ((before.*field).isEmpty()) {
                continue;
            }
            ++fields;
            const QString kept = after.*field;
            EXPECT_EQ(readFile(kept), readFile(before.*field)) << kept.toStdString();
            EXPECT_LT(kept.size(), 100) << kept.toStdString();
        }
    }
    EXPECT_EQ(fields, 12);
}

// An algorithm whose forks nest deeper than an import takes them is not exported: the work
// could not come back from the file.
TEST_F(ProgramTransferTest, AnAlgorithmTheImportWouldRefuseIsNotExported) {
    flowchart::Diagram d = flowchart::testing::startDiagram();
    flowchart::testing::nestForks(d, flowchart::kMaxForkDepth + 1);
    const QString file = path("deep.alg");
    EXPECT_EQ(ExportAlgorithm(file, d),
              "Алгоритм не может быть экспортирован.\rКоманда \"ЕСЛИ РАВНО\" вложена в другие "
              "такие команды\rглубже 1000 уровней!");
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A tree too big for the service (each stored form travels to it in one message of at most
// 64 MiB, and an import takes none bigger) is not exported, and the message says which form
// passes which limit: a chain of 11,600 levels by its text, 17,300 siblings by their levels.
TEST_F(ProgramTransferTest, ATreeTheServiceOrTheImportWouldRefuseIsNotExported) {
    const struct {
        const char* name;
        menu::MenuTree tree;
        const char* message;
    } cases[] = {
        {"chain", menu::sample::chainTree(11600),
         "Названия уровней дерева меню с отступами по глубине занимают 67\u00a0437\u00a0"
         "093 байт, а сервер и импорт программы принимают не больше 67\u00a0108\u00a0826 "
         "байт."},
        {"siblings", menu::sample::siblingTree(17300),
         "Уровни дерева меню с их действиями занимают 67\u00a0330\u00a0244 байт, а сервер и "
         "импорт программы принимают не больше 67\u00a0108\u00a0834 байт."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + ".mnu");
        EXPECT_EQ(ExportTree(file, c.tree).toStdString(),
                  std::string("Дерево меню не может быть экспортировано.\r") + c.message);
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    // At the limits a tree is stored and exported; a byte beyond, it is not.
    EXPECT_EQ(menu::storedSizeRefusal(menu::maxLevelsBlobSize(), menu::maxTreeTextSize()),
              QString());
    EXPECT_NE(menu::storedSizeRefusal(menu::maxLevelsBlobSize() + 1, 0), QString());
    EXPECT_NE(menu::storedSizeRefusal(0, menu::maxTreeTextSize() + 1), QString());
}

TEST_F(ProgramTransferTest, AFailedExportKeepsTheEarlierFile) {
    const QString file = writeFile(path("kept.alg"), "earlier");
    // A prompt too big to travel.
    const QString huge = path("huge.wav");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kMaxPromptBytes + 1));
    }
    EXPECT_EQ(ExportAlgorithm(file, promptAlgorithm(hello, greet, huge)),
              "Ошибка при экспорте аудиофайлов!\rАудиофайл \"" + QDir::toNativeSeparators(huge) +
                  "\" занимает 67\u00a0107\u00a0841 байт, а импорт программы принимает "
                  "аудиофайлы не больше 67\u00a0107\u00a0840 байт.");
    EXPECT_EQ(readFile(file), QByteArray("earlier"));

    const QString nowhere = path("no/such/folder/x.alg");
    EXPECT_EQ(ExportAlgorithm(nowhere, promptAlgorithm(hello, greet, other)),
              "Ошибка создания файла!\r" + QDir::toNativeSeparators(nowhere) + "\r" +
                  qt_error_string(ENOENT));
}

// An export killed part way leaves an unfinished file beside its target: importing the file
// or exporting to it again clears it.
TEST_F(ProgramTransferTest, AKilledExportLeavesNothingOnceTheFileIsImportedOrExportedAgain) {
    const QString file = path("program.alg");
    ASSERT_EQ(ExportAlgorithm(file, promptAlgorithm(hello, greet, other)), QString());
    const QByteArray earlier = readFile(file);
    const auto leftovers = [&] {
        QStringList found = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        found.removeIf([](const QString& name) { return !wholefile::leftoverOf(name); });
        return found;
    };
    const auto killExport = [&] {
        ASSERT_TRUE(killWriterPartWay(
            [&] { ExportAlgorithm(file, promptAlgorithm(other, greet, hello)); }));
        ASSERT_EQ(leftovers().size(), 1);
    };
    killExport();
    const Imported in = ImportProgram(file, root);
    EXPECT_EQ(in.error, QString());
    EXPECT_EQ(leftovers(), QStringList());
    killExport();
    ASSERT_EQ(ExportAlgorithm(file, promptAlgorithm(hello, greet, other)), QString());
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(readFile(file), earlier);
}

// An export of a new file killed part way leaves an unfinished file that no later export of
// that name may ever come to clear: the next import from its folder, or export into it, does.
TEST_F(ProgramTransferTest, AKilledExportOfANewFileIsClearedByTheNextImportOrExportInItsFolder) {
    for (const bool byImport : {true, false}) {
        SCOPED_TRACE(byImport);
        QTemporaryDir folder;
        const auto leftovers = [&] {
            QStringList found = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
            found.removeIf([](const QString& name) { return !wholefile::leftoverOf(name); });
            return found;
        };
        // A file exported elsewhere, which this process has not opened from here yet.
        const QString known = folder.filePath("known.alg");
        ASSERT_EQ(ExportAlgorithm(path("known.alg"), promptAlgorithm(hello, greet, other)),
                  QString());
        ASSERT_TRUE(QFile::copy(path("known.alg"), known));
        ASSERT_TRUE(killWriterPartWay([&] {
            ExportAlgorithm(folder.filePath("fresh.alg"), promptAlgorithm(other, greet, hello));
        }));
        ASSERT_EQ(leftovers().size(), 1);
        if (byImport) {
            EXPECT_EQ(ImportProgram(known, root).error, QString());
        } else {
            ASSERT_EQ(ExportAlgorithm(known, promptAlgorithm(hello, greet, other)), QString());
        }
        wholefile::waitForFolderSweeps();
        EXPECT_EQ(leftovers(), QStringList());
    }
}

// A colleague's export over the owner's file, written in place and killed part way: the
// owner's import gets the earlier file back and says so; one who may not write the file is
// refused, and told where the earlier content is.
TEST_F(ProgramTransferTest, AnImportAfterACutExportInPlaceBringsTheFileBackOrSaysWhereItIs) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to be other users";
    }
    const QString file = path("shared.alg");
    ASSERT_EQ(ExportAlgorithm(file, promptAlgorithm(hello, greet, other)), QString());
    const QByteArray earlier = readFile(file);
    for (const auto& [where, uid, mode] : {std::tuple{dir.path(), uid_t(0), mode_t(0777)},
                                           std::tuple{file, uid_t(1), mode_t(0664)}}) {
        ASSERT_EQ(::chown(QFile::encodeName(where).constData(), uid, 65534), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(where).constData(), mode), 0);
    }
    menu::MenuTree tree = menu::sample::chainTree(300);
    const QByteArray target = QFile::encodeName(file);
    ASSERT_TRUE(
        killWriterPartWay([&] { ExportTree(file, tree); }, 65534, 65534, target.constData()));
    ASSERT_NE(readFile(file), earlier);
    const QString importRoot = path("imports");
    ASSERT_TRUE(QDir().mkpath(importRoot));
    ASSERT_EQ(::chmod(QFile::encodeName(importRoot).constData(), 0777), 0);

    const QString reader = runAsUser(2, 2, [&] {
        const Imported in = ImportProgram(file, importRoot);
        return in.error.startsWith("Сохранение файла \"" + QDir::toNativeSeparators(file) +
                                   "\" было прервано, и файл может быть неполным.")
                   ? QString()
                   : "not refused: " + in.error;
    });
    EXPECT_EQ(reader, "");
    const QString owner = runAsUser(1, 65534, [&] {
        const Imported in = ImportProgram(file, importRoot);
        const std::vector<Notice> notices = importNotices(in);
        if (!in.error.isEmpty() || !in.diagram || notices.empty()) {
            return "not imported: " + in.error;
        }
        return notices.front().type == 64 ? notices.front().text : QStringLiteral("not told");
    });
    EXPECT_EQ(owner, "Сохранение файла \"" + QDir::toNativeSeparators(file) +
                         "\" было прервано. Файлу возвращено его прежнее содержимое.");
    EXPECT_EQ(readFile(file), earlier);
}

// An export over an earlier file on a disk that fills up part way, in a file small enough to
// sit in a write buffer until the end and in one far past it: the earlier file is byte for
// byte as it was, nothing else is left beside it, and the message names the file and the
// system's reason.
TEST_F(ProgramTransferTest, AnExportCutShortKeepsTheEarlierFileAndSaysWhy) {
    menu::MenuTree chain = menu::sample::chainTree(300);
    chain.levels[0].AudioFile = hello;
    const struct {
        const char* what;
        std::function<QString(const QString&)> exportTo;
        rlim_t limit;
    } cases[] = {
        {"a small algorithm",
         [&](const QString& file) {
             return ExportAlgorithm(file, promptAlgorithm(hello, greet, other));
         },
         16},
        {"a tree of 300 levels", [&](const QString& file) { return ExportTree(file, chain); },
         32 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString file = writeFile(folder.filePath("prog.mnu"), "an earlier export\r\n");
        ASSERT_EQ(c.exportTo(folder.filePath("whole.mnu")), QString());
        ASSERT_GT(QFileInfo(folder.filePath("whole.mnu")).size(), qint64(c.limit));
        QString said;
        {
            FileSizeLimit full(c.limit);
            said = c.exportTo(file);
        }
        EXPECT_EQ(said, "Ошибка записи файла!\r" + QDir::toNativeSeparators(file) + "\r" +
                            qt_error_string(EFBIG));
        EXPECT_EQ(readFile(file), QByteArray("an earlier export\r\n"));
        EXPECT_EQ(contents(folder.path()), QStringList({"prog.mnu", "whole.mnu"}));
    }
}

// An import whose prompts cannot be written (the disk fills up): each earlier copy is as it
// was, and the notice names every prompt with the system's reason.
TEST_F(ProgramTransferTest, PromptsAnImportCannotWriteAreNamedWithTheReason) {
    const QString file = path("prog.alg");
    ASSERT_EQ(ExportAlgorithm(file, promptAlgorithm(hello, greet, other)), QString());
    const QString folder = root + "/prog";
    writeFile(folder + "/greet.wav", "an earlier import");
    Imported in;
    {
        FileSizeLimit full(64);
        in = ImportProgram(file, root);
    }
    ASSERT_EQ(in.error, QString());
    EXPECT_EQ(readFile(folder + "/greet.wav"), QByteArray("an earlier import"));
    EXPECT_EQ(contents(folder), QStringList{"greet.wav"});
    const QString reason = ": " + qt_error_string(EFBIG);
    QStringList failed = in.promptsFailed;
    failed.sort();
    EXPECT_EQ(failed, QStringList({QDir::toNativeSeparators(folder + "/greet.wav") + reason,
                                   QDir::toNativeSeparators(folder + "/hello.wav") + reason,
                                   QDir::toNativeSeparators(folder + "/hello1.wav") + reason}));
    const std::vector<Notice> notices = importNotices(in);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices[0].type, 16);
    EXPECT_EQ(notices[0].text,
              "Ошибка при импорте аудиофайлов!\r" + in.promptsFailed.join(QLatin1Char('\r')));
}

}  // namespace

// A colleague who may only read an exported program puts a journal beside it that would write
// his bytes into it, in a folder where everyone may make files: its owner's import reads the
// file as she exported it, and tells her whose journal lies there.
TEST_F(ProgramTransferTest, AJournalOfSomeoneWhoMayNotWriteTheFileIsNeverPutBack) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to be other users";
    }
    const QString file = path("shared.alg");
    ASSERT_EQ(ExportAlgorithm(file, promptAlgorithm(hello, greet, other)), QString());
    const QByteArray earlier = readFile(file);
    for (const auto& [where, uid, mode] : {std::tuple{dir.path(), uid_t(0), mode_t(01777)},
                                           std::tuple{file, uid_t(1), mode_t(0644)}}) {
        ASSERT_EQ(::chown(QFile::encodeName(where).constData(), uid, uid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(where).constData(), mode), 0);
    }
    EXPECT_EQ(runAsUser(2, 2, [&] { return forgeJournal(file, "NOT HERS"); }), "");
    const QString importRoot = path("imports");
    ASSERT_TRUE(QDir().mkpath(importRoot));
    ASSERT_EQ(::chmod(QFile::encodeName(importRoot).constData(), 0777), 0);
    const QString owner = runAsUser(1, 1, [&] {
        const Imported in = ImportProgram(file, importRoot);
        const std::vector<Notice> notices = importNotices(in);
        if (!in.error.isEmpty() || !in.diagram || notices.empty()) {
            return "not imported: " + in.error;
        }
        return notices.front().type == 48 ? notices.front().text : QStringLiteral("not warned");
    });
    EXPECT_TRUE(owner.startsWith("Рядом с файлом \"" + QDir::toNativeSeparators(file) +
                                 "\" лежит копия его содержимого, которую сделал пользователь, "
                                 "не имеющий права изменять этот файл."))
        << owner.toStdString();
    EXPECT_EQ(readFile(file), earlier);
}
