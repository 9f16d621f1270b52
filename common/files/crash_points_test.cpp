// Saves killed before each of their file steps in turn (every open for writing, rename, link,
// unlink, write, truncation and sync: files/testing/crash_points.c), on an ordinary file system
// and on ones that refuse RENAME_NOREPLACE, or that and hard links too. After the next settle
// of the file it holds its old or its new content byte for byte and nothing is left beside it;
// a file replaced or rewritten after the kill keeps what was written, and its earlier content
// is kept beside it, whole.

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
const QByteArray kShorter = QByteArray(50 * 1024, 's') + "short end";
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

// The steps are those of files whose names hold this: the target, its leftovers, and the file
// its earlier content is kept in for a person.
const QString kWatched = QStringLiteral("target");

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
    // The loader splits LD_PRELOAD at blanks: the shim is named there, and found in its folder,
    // wherever the build lies.
    const QFileInfo shim(QStringLiteral(CRASH_POINTS_PATH));
    env.insert("LD_PRELOAD", shim.fileName());
    env.insert("LD_LIBRARY_PATH", shim.absolutePath());
    env.insert("CRASH_WATCH", kWatched);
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
    void SetUp() override {
        ASSERT_TRUE(put(content, kNew));
        ASSERT_TRUE(put(shorter, kShorter));
    }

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

    // Beside `file` only what keeps its earlier content for a person, whole (and, unless the
    // settle is `done`, what a settle still at work left).
    void expectOnlyKeptAside(const QString& file, bool done = true) {
        for (const QString& name : entries(QFileInfo(file).path())) {
            if (name == kTarget) {
                continue;
            }
            if (wholefile::leftoverOf(name)) {
                EXPECT_FALSE(done) << name.toStdString();
                continue;
            }
            EXPECT_TRUE(name.startsWith("target.earlier-")) << name.toStdString();
            EXPECT_EQ(readAll(QFileInfo(file).dir().filePath(name)), kOld) << name.toStdString();
        }
    }
    // The number of the last of `steps` that is `what`; 0 when none is.
    static int lastStep(const QStringList& steps, const QString& what) {
        int last = 0;
        for (int i = 0; i < steps.size(); ++i) {
            if (steps[i].contains(what)) {
                last = i + 1;
            }
        }
        return last;
    }

    QTemporaryDir sources;
    const QString content = QDir(sources.path()).filePath("content");
    const QString shorter = QDir(sources.path()).filePath("shorter");
    QTemporaryDir logs;
    int logged = 0;
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
};

bool needsRoot() {
    return ::geteuid() != 0;
}

// How the file is written after a save was killed, before the next settle.
enum class After { Nothing, Replaced, Rewritten };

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
                for (const After after : {After::Nothing, After::Replaced, After::Rewritten}) {
                    SCOPED_TRACE(int(after));
                    const QString file = freshFolder(kind);
                    const WriterRun run = runWriter({kind, file, content}, fs, at);
                    ASSERT_TRUE(run.killed) << run.said.toStdString();
                    if (after == After::Nothing) {
                        expectOldOrNew(file, kind == "new");
                        continue;
                    }
                    if (after == After::Replaced) {
                        // As `sed -i` replaces it: a new file renamed over it.
                        const QString edited = QFileInfo(file).dir().filePath("edited.tmp");
                        ASSERT_TRUE(put(edited, kEdited));
                        ASSERT_EQ(::rename(QFile::encodeName(edited).constData(),
                                           QFile::encodeName(file).constData()),
                                  0);
                    } else {
                        // As `cp` or `cat >` writes it: the same file, other bytes.
                        ASSERT_TRUE(put(file, kEdited));
                    }
                    const wholefile::Cleared cleared = wholefile::settle(file);
                    EXPECT_TRUE(cleared.putBack.isEmpty());
                    EXPECT_EQ(readAll(file), kEdited);
                    expectOnlyKeptAside(file);
                }
            }
        }
    }
}

// The settle that puts a file's earlier content back, or keeps it beside a file written since,
// is killed at each of its own steps: the next settle finishes it, and what a person finds under
// the name the earlier content is kept by is that content whole, once.
TEST_F(CrashPoints, ASettleKilledAtAnyStepIsFinishedByTheNext) {
    if (needsRoot()) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    for (const FileSystem& fs : kFileSystems) {
        for (const bool writtenSince : {false, true}) {
            SCOPED_TRACE(std::string(fs.name) + (writtenSince ? ", written since" : ""));
            // A save in place of shorter content killed before it cuts the file to the new
            // length: the file is the new content over the earlier one, its journal whole.
            const QString counted = freshFolder("inplace");
            const int cutAt = lastStep(stepsOf({"inplace", counted, shorter}, fs), " ftruncate ");
            ASSERT_GT(cutAt, 0);
            const auto cutSave = [&] {
                const QString file = freshFolder("inplace");
                EXPECT_TRUE(runWriter({"inplace", file, shorter}, fs, cutAt).killed);
                EXPECT_TRUE(readAll(file).startsWith(kShorter));
                EXPECT_TRUE(readAll(file).endsWith("old end"));
                if (writtenSince) {
                    EXPECT_TRUE(put(file, kEdited));
                }
                return file;
            };
            const QStringList steps = stepsOf({"settle", cutSave()}, fs);
            ASSERT_GE(steps.size(), 3) << steps.join('\n').toStdString();
            for (int at = 1; at <= steps.size(); ++at) {
                SCOPED_TRACE(steps[at - 1].toStdString());
                const QString file = cutSave();
                ASSERT_TRUE(runWriter({"settle", file}, fs, at).killed);
                expectOnlyKeptAside(file, false);
                const wholefile::Cleared cleared = wholefile::settle(file);
                EXPECT_TRUE(cleared.failed.isEmpty()) << cleared.failed.join('\n').toStdString();
                EXPECT_EQ(readAll(file), writtenSince ? kEdited : kOld);
                expectOnlyKeptAside(file);
                EXPECT_EQ(entries(QFileInfo(file).path()).size(), writtenSince ? 2 : 1);
            }
        }
    }
}

}  // namespace
