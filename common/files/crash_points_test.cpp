// Saves killed before each of their file steps in turn (every open for writing, rename, link,
// unlink, write, truncation and sync: files/testing/crash_points.c), on an ordinary file system
// and on ones that refuse RENAME_NOREPLACE, or that and hard links too. After the next settle
// of the file it holds its old or its new content byte for byte and nothing is left beside it;
// a file replaced after the kill keeps what replaced it.

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "files/leftover_names.h"
#include "files/leftovers.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QString kTarget = QStringLiteral("target.bin");
const QByteArray kOld = QByteArray(100 * 1024, 'o') + "old end";
const QByteArray kNew = QByteArray(150 * 1024, 'n') + "new end";
const QByteArray kEdited = "replaced after the kill";

struct FileSystem {
    const char* name;
    const char* refuses;  // the shim's setting, or nothing
};
constexpr FileSystem kFileSystems[] = {
    {"an ordinary file system", nullptr},
    {"a file system without RENAME_NOREPLACE", "NO_NOREPLACE"},
    {"a file system without RENAME_NOREPLACE and hard links", "NO_LINKS"},
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
}

struct WriterRun {
    bool killed = false;
    int exitCode = -1;
    QString said;
};

// crash_writer `args`, with the shim killing it before step `at` (0: never), counting the
// steps into `log` when it is given.
WriterRun runWriter(const QStringList& args, const FileSystem& fs, int at,
                    const QString& log = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", CRASH_POINTS_PATH);
    env.insert("CRASH_WATCH", kTarget);
    if (at > 0) {
        env.insert("CRASH_AT", QString::number(at));
    }
    if (!log.isEmpty()) {
        env.insert("CRASH_LOG", log);
    }
    if (fs.refuses) {
        env.insert(fs.refuses, "1");
    }
    if (env.contains("ASAN_OPTIONS")) {  // the shim comes before the sanitizer's library
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    }
    QProcess writer;
    writer.setProcessEnvironment(env);
    writer.start(CRASH_WRITER_PATH, args);
    WriterRun run;
    if (!writer.waitForFinished(60000)) {
        writer.kill();
        writer.waitForFinished();
        run.said = "did not end";
        return run;
    }
    run.killed = writer.exitStatus() == QProcess::CrashExit;
    run.exitCode = writer.exitCode();
    run.said = QString::fromLocal8Bit(writer.readAllStandardError());
    return run;
}

class CrashPoints : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(put(content, kNew)); }

    // A fresh folder holding the target with its old content (none for a new file).
    QString freshFolder(const QString& kind) {
        folders.emplace_back(std::make_unique<QTemporaryDir>());
        const QString file = QDir(folders.back()->path()).filePath(kTarget);
        if (kind != "new") {
            EXPECT_TRUE(put(file, kOld));
        }
        // Another user's file, which crash_writer may not give away: it writes it in place.
        if (kind == "inplace") {
            EXPECT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
        }
        return file;
    }
    // The steps a whole save of `kind` takes.
    QStringList stepsOf(const QStringList& args, const FileSystem& fs) {
        const QString log = QDir(logs.path()).filePath(QString::number(++logged));
        const WriterRun run = runWriter(args, fs, 0, log);
        EXPECT_FALSE(run.killed);
        EXPECT_EQ(run.exitCode, 0) << run.said.toStdString();
        return QString::fromUtf8(readAll(log)).split('\n', Qt::SkipEmptyParts);
    }
    // The file once settled: old or new content (none or new for a new file), nothing beside.
    void expectOldOrNew(const QString& file, bool isNew) {
        const wholefile::Cleared cleared = wholefile::settle(file);
        EXPECT_TRUE(cleared.failed.isEmpty()) << cleared.failed.join('\n').toStdString();
        EXPECT_TRUE(cleared.notPutBack.isEmpty()) << cleared.notPutBack.join('\n').toStdString();
        const QByteArray now = readAll(file);
        if (isNew && !QFile::exists(file)) {
            EXPECT_EQ(entries(QFileInfo(file).path()), QStringList());
            return;
        }
        EXPECT_TRUE(now == kOld || now == kNew) << now.size() << " bytes: " << now.right(7).data();
        EXPECT_EQ(entries(QFileInfo(file).path()), QStringList{kTarget});
    }

    QTemporaryDir sources;
    const QString content = QDir(sources.path()).filePath("content");
    QTemporaryDir logs;
    int logged = 0;
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
};

bool needsRoot() {
    return ::geteuid() != 0;
}

TEST_F(CrashPoints, ASaveKilledAtAnyStepLeavesTheOldOrTheNewFileAfterTheNextSettle) {
    for (const FileSystem& fs : kFileSystems) {
        for (const QString kind : {"replace", "inplace", "new"}) {
            SCOPED_TRACE(std::string(fs.name) + ", " + kind.toStdString());
            if (kind == "inplace" && needsRoot()) {
                continue;  // needs root to make a file of another user
            }
            const QString counted = freshFolder(kind);
            const QStringList steps = stepsOf({kind, counted, content}, fs);
            ASSERT_GE(steps.size(), 3) << steps.join('\n').toStdString();
            EXPECT_EQ(readAll(counted), kNew);
            for (int at = 1; at <= steps.size(); ++at) {
                SCOPED_TRACE(steps[at - 1].toStdString());
                for (const bool replacedAfter : {false, true}) {
                    const QString file = freshFolder(kind);
                    const WriterRun run = runWriter({kind, file, content}, fs, at);
                    ASSERT_TRUE(run.killed) << run.said.toStdString();
                    if (!replacedAfter) {
                        expectOldOrNew(file, kind == "new");
                        continue;
                    }
                    // As `sed -i` replaces it: a new file renamed over it.
                    const QString edited = QFileInfo(file).dir().filePath("edited.tmp");
                    ASSERT_TRUE(put(edited, kEdited));
                    ASSERT_EQ(::rename(QFile::encodeName(edited).constData(),
                                       QFile::encodeName(file).constData()),
                              0);
                    const wholefile::Cleared cleared = wholefile::settle(file);
                    EXPECT_TRUE(cleared.putBack.isEmpty());
                    EXPECT_EQ(readAll(file), kEdited);
                    QStringList left = entries(QFileInfo(file).path());
                    left.removeIf([](const QString& name) { return !wholefile::leftoverOf(name); });
                    EXPECT_EQ(left, QStringList());
                }
            }
        }
    }
}

// The settle that puts a file's earlier content back is killed at each of its own steps: the
// next settle still ends with the old content.
TEST_F(CrashPoints, ASettleKilledAtAnyStepIsFinishedByTheNext) {
    if (needsRoot()) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    for (const FileSystem& fs : kFileSystems) {
        SCOPED_TRACE(fs.name);
        // A save in place killed at its last step: the file is new, its copy still there.
        const QString counted = freshFolder("inplace");
        const int last = int(stepsOf({"inplace", counted, content}, fs).size());
        const auto cutSave = [&] {
            const QString file = freshFolder("inplace");
            EXPECT_TRUE(runWriter({"inplace", file, content}, fs, last).killed);
            EXPECT_EQ(readAll(file), kNew);
            return file;
        };
        const QStringList steps = stepsOf({"settle", cutSave()}, fs);
        ASSERT_GE(steps.size(), 3) << steps.join('\n').toStdString();
        for (int at = 1; at <= steps.size(); ++at) {
            SCOPED_TRACE(steps[at - 1].toStdString());
            const QString file = cutSave();
            ASSERT_TRUE(runWriter({"settle", file}, fs, at).killed);
            expectOldOrNew(file, false);
            EXPECT_EQ(readAll(file), kOld);
        }
    }
}

}  // namespace
