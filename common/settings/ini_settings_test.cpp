#include "settings/ini_settings.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>

#include "files/fifo_test_util.h"
#include "files/file_size_limit_test_util.h"
#include "files/folder_sweeps.h"
#include "files/leftover_names.h"
#include "time/clock.h"

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// What Qt's writer wrote (earlier versions of both programs) is read as it meant it.
TEST(IniSettings, ReadsWhatQtsWriterWrote) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Porterly Velmor.ini");
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue("Last_IP_Server", "10.0.0.5");
        s.setValue("Last_Port", 4000);
        s.setValue("Keep_Pswd", true);
        s.setValue("ReportDateBegin", 46000.5);
        s.setValue("ReportChannelName", QStringLiteral("Линия 2, вход"));
    }
    const IniSettings s(path);
    EXPECT_EQ(s.value("Last_IP_Server").toString(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(s.value("Last_Port").toInt(), 4000);
    EXPECT_TRUE(s.value("Keep_Pswd").toBool());
    EXPECT_EQ(s.value("ReportDateBegin").toDouble(), 46000.5);
    EXPECT_EQ(s.value("ReportChannelName").toString(), QStringLiteral("Линия 2, вход"));
    EXPECT_FALSE(s.contains("Last_Login"));
}

// Two programs share the file: each save keeps what the other saved since it read the file,
// and what was written by hand.
TEST(IniSettings, ASaveKeepsTheOtherProgramsValues) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/Porterly Velmor.ini");  // the folder is made
    IniSettings console(path);
    IniSettings editor(path);
    console.setValue("Last_Login", "IVANOV");
    ASSERT_TRUE(console.save());
    editor.setValue("SonaletShowWarning", false);
    ASSERT_TRUE(editor.save());
    console.setValue("Last_Port", 4000);
    ASSERT_TRUE(console.save());
    EXPECT_EQ(bytesOf(path),
              "[General]\nLast_Login=IVANOV\nSonaletShowWarning=false\nLast_Port=4000\n");
}

// A save the disk cannot take (a file-size limit cuts it part way, as a full disk does) leaves
// the file byte for byte as it was and says why; the values hold for the run and go into the
// next save.
TEST(IniSettings, ASaveThatFailsLeavesTheFileAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Porterly Velmor.ini");
    const QByteArray before = "; by hand\n[General]\nLast_Login=OLD\nSonaletShowWarning=false\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    IniSettings s(path);
    s.setValue("Last_Login", "IVANOV");
    s.setValue("ReportChannelName", QString(3000, QLatin1Char('x')));
    {
        FileSizeLimit full(before.size() + 100);
        const wholefile::Result saved = s.save();
        EXPECT_FALSE(saved);
        EXPECT_EQ(saved.error, qt_error_string(EFBIG));
    }
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Porterly Velmor.ini"});
    EXPECT_EQ(s.value("Last_Login").toString(), QStringLiteral("IVANOV"));

    ASSERT_TRUE(s.save());
    const QByteArray after = bytesOf(path);
    EXPECT_TRUE(after.startsWith("; by hand\n[General]\nLast_Login=IVANOV\n"))
        << after.toStdString();
    EXPECT_TRUE(after.contains("SonaletShowWarning=false\n"));
    EXPECT_TRUE(after.contains("ReportChannelName=" + QByteArray(3000, 'x') + "\n"));
}

// A value that has no line of the file's form fails the save, which changes nothing.
TEST(IniSettings, AValueWithoutALineIsRefused) {
    QTemporaryDir dir;
    IniSettings s(dir.filePath("Porterly Velmor.ini"));
    s.setValue("Last_Login", QStringLiteral("a\nLast_Port=1"));
    const wholefile::Result saved = s.save();
    EXPECT_FALSE(saved);
    EXPECT_TRUE(saved.error.startsWith("Last_Login: ")) << saved.error.toStdString();
    EXPECT_FALSE(QFile::exists(s.fileName()));
}

// The console and the audio editor save the file together (each as often as it likes, with
// values of its own): no save is lost, as none reads the file while the other replaces it. The
// lock is the file's own, which no clock and no lock file of a dead program can break or hold.
TEST(IniSettings, ProgramsSavingTogetherLoseNoUpdate) {
    constexpr int kRounds = 100;
    for (const char* other : {"save"}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Porterly Velmor.ini");
        QProcess console;
        QProcess editor;
        console.start(SHARED_SETTINGS_SAVER_PATH,
                      {"save", path, "Console", QString::number(kRounds)});
        editor.start(SHARED_SETTINGS_SAVER_PATH, {other, path, "Editor", QString::number(kRounds)});
        ASSERT_TRUE(console.waitForStarted(10000));
        ASSERT_TRUE(editor.waitForStarted(10000));
        // Both at once: each is told to go before either is waited for.
        for (QProcess* p : {&console, &editor}) {
            p->write("go\n");
            ASSERT_TRUE(p->waitForBytesWritten(10000)) << other;
        }
        for (QProcess* p : {&console, &editor}) {
            ASSERT_TRUE(p->waitForFinished(120000)) << other;
            EXPECT_EQ(p->exitCode(), 0) << other << ": " << p->readAllStandardError().toStdString();
        }
        const QSettings saved(path, QSettings::IniFormat);
        QStringList lost;
        for (int round = 1; round <= kRounds; ++round) {
            for (const QString name : {"Console", "Editor"}) {
                const QString key = name + '_' + QString::number(round);
                if (saved.value(key).toInt() != round) {
                    lost << key;
                }
            }
        }
        EXPECT_TRUE(lost.isEmpty())
            << other << ": " << lost.size() << " lost: " << lost.join(' ').toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"Porterly Velmor.ini"});
    }
}

// While another program is in the middle of its save of the file, a save waits for it; one that
// it keeps waiting 10 s fails, says why, and leaves the file as it was.
TEST(IniSettings, ASaveThatCannotTakeTheLockFailsAndChangesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Porterly Velmor.ini");
    const QByteArray before = "[General]\nLast_Login=OLD\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    QProcess holder;
    holder.start(SHARED_SETTINGS_SAVER_PATH, {"hold", path});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine(), "held\n");

    IniSettings s(path);
    s.setValue("Last_Login", "IVANOV");
    ManualClock clock;
    Clock::install(&clock);
    auto saving = std::async(std::launch::async, [&s] { return s.save(); });
    while (saving.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        clock.advance(500);
    }
    Clock::install(nullptr);
    const wholefile::Result saved = saving.get();
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.error.toStdString(), "another program is saving it at this moment");
    EXPECT_GE(clock.elapsedMs(), 10000);
    EXPECT_EQ(bytesOf(path), before);

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    ASSERT_TRUE(s.save());
    EXPECT_EQ(bytesOf(path), "[General]\nLast_Login=IVANOV\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Porterly Velmor.ini"});
}

// A FIFO for the file (a person's mistake) is no file of settings: the programs start without
// its values and say why, and a save is refused, each at once, never waiting for a writer.
TEST(IniSettings, AFifoForTheFileIsRefusedAtOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Porterly Velmor.ini");
    ASSERT_TRUE(makeFifo(path));
    const auto settings =
        readsWithoutWaiting(path, [&] { return std::make_shared<IniSettings>(path); });
    ASSERT_TRUE(settings) << "the start waited on the FIFO";
    IniSettings& s = **settings;
    EXPECT_EQ(s.readError(), "Это не обычный файл, а канал (FIFO)");
    EXPECT_FALSE(s.contains("Last_Login"));
    EXPECT_EQ(settingsNotReadText(path, s.readError()),
              "Ошибка чтения файла \"" + path +
                  "\". Настройки не прочитаны.\rЭто не обычный файл, а канал (FIFO)");

    s.setValue("Last_Login", "IVANOV");
    const auto saved = readsWithoutWaiting(path, [&] { return s.save(); });
    ASSERT_TRUE(saved) << "the save waited on the FIFO";
    EXPECT_EQ(saved->error, "is not a regular file (a FIFO)");
    EXPECT_TRUE(QFileInfo(path).exists() && !QFileInfo(path).isFile());
    EXPECT_EQ(s.value("Last_Login").toString(), "IVANOV");
}

// A colleague's save of the file, written in place, killed before each of its file steps in turn:
// the owner's next start reads the old or the new values whole, and her save builds on them,
// never on a cut file.
TEST(IniSettings, AColleaguesCutSaveIsUndoneBeforeTheFileIsRead) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    // The colleague's value is shorter: a file cut before its end keeps the earlier one's tail,
    // a line that reads as a value of its own.
    const QByteArray before =
        "; by hand\n[General]\nLast_Login=OLD\nWidth=1000000000\nHeight=480\n";
    const auto colleague = [](const QString& path, int killAt, const QString& log) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QFileInfo shim(QStringLiteral(CRASH_POINTS_PATH));
        env.insert("LD_PRELOAD", shim.fileName());
        env.insert("LD_LIBRARY_PATH", shim.absolutePath());
        env.insert("CRASH_WATCH", "settings");
        if (killAt > 0) {
            env.insert("CRASH_AT", QString::number(killAt));
        }
        if (!log.isEmpty()) {
            env.insert("CRASH_LOG", log);
        }
        if (env.contains("ASAN_OPTIONS")) {
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        }
        QProcess saver;
        saver.setProcessEnvironment(env);
        saver.start(SHARED_SETTINGS_SAVER_PATH, {"colleague", path, "Width", "1"});
        saver.waitForFinished(60000);
        return saver.exitStatus() == QProcess::CrashExit;
    };
    const auto fresh = [&](QTemporaryDir& dir) {
        const QString path = dir.filePath("settings.ini");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
        f.close();
        // The owner's file, which the colleague may write but not give away.
        EXPECT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        return path;
    };
    QTemporaryDir logs;
    const QString log = logs.filePath("steps");
    {
        QTemporaryDir dir;
        EXPECT_FALSE(colleague(fresh(dir), 0, log));
    }
    const int steps = int(bytesOf(log).count('\n'));
    ASSERT_GE(steps, 5);
    for (int at = 1; at <= steps; ++at) {
        SCOPED_TRACE(at);
        QTemporaryDir dir;
        const QString path = fresh(dir);
        ASSERT_TRUE(colleague(path, at, {}));
        IniSettings owner(path);
        const QString width = owner.value("Width").toString();
        EXPECT_TRUE(width == "1000000000" || width == "1") << width.toStdString();
        EXPECT_EQ(owner.value("Last_Login").toString(), "OLD");
        EXPECT_EQ(owner.value("Height").toString(), "480");
        EXPECT_FALSE(owner.contains("ight")) << "read from a cut file";
        owner.setValue("Last_Login", "IVANOV");
        ASSERT_TRUE(owner.save());
        EXPECT_EQ(bytesOf(path), "; by hand\n[General]\nLast_Login=IVANOV\nWidth=" +
                                     width.toUtf8() + "\nHeight=480\n");
    }
}

// A colleague's save of the shared settings that died left its unfinished file: the next start of
// either program clears it.
TEST(IniSettings, AColleaguesDeadSaveOfTheFileIsClearedByTheNextStart) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Porterly Velmor.ini");
    const QString dead =
        dir.filePath(wholefile::unfinishedName("Porterly Velmor.ini", "porterly", 4321));
    {
        QFile f(dead);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nLast_Login=CUT");
    }
    IniSettings s(path);
    s.setValue("Last_Login", "IVANOV");
    ASSERT_TRUE(s.save());
    wholefile::waitForFolderSweeps();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Porterly Velmor.ini"});
}
