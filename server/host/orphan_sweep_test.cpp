// The start-up sweep on a service folder seeded with what crashes leave and with files
// that are not the service's to remove.

#include "host/orphan_sweep.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>

#include "db/local_tables.h"
#include "db/my_query.h"
#include "host/secretary_service.h"
#include "db/service_folder_test_fixture.h"
#include "requests/programs/prompt_files.h"

namespace {

const QString kAudio = QStringLiteral("Audio Files Bank");
const QString kVoice = QStringLiteral("Voice Mail Bank");
const QString kNamedPrompt = QStringLiteral("Audio_File_0000000101.wav");
const QString kNamedVoice = QStringLiteral("VoiceMail_IVANOV_02_01_2026-9_05_07_0000ABCD.wav");

enum class Entry { File, Folder, Link };

struct Seeded {
    QString folder;  // inside the service folder; empty for the service folder itself
    QString name;
    bool kept;
    Entry entry = Entry::File;
};

class OrphanSweepTest : public ServiceFolderTest {
protected:
    void SetUp() override {
        writeConfig("MS_SQL=0\nTCP_IP_PORT=0\n");
        QDir(dir_.path()).mkdir("Local Tables");
        // A first run makes the folders and the database; rows name two prompts (one
        // in other letter case) and one voice message.
        runService([](SecretaryService& s) {
            TMyQuery& q = s.MyQuery();
            for (const char* name : {"Audio_File_0000000101.wav", "Audio_File_0000000103.WAV"}) {
                q.ClearSQL();
                q.AddSQL(
                    "insert into AudioFiles (NameInServer, NameInClient, IDPrg) values "
                    "(:prmStr, 'hello.wav', 1)");
                q.ParamByName("prmStr").SetValue(QString::fromLatin1(name));
                ASSERT_TRUE(q.ExecSQL());
            }
            q.ClearSQL();
            q.AddSQL("insert into voicemail (usercode, filename) values (1, :prmStr)");
            q.ParamByName("prmStr").SetValue(kNamedVoice);
            ASSERT_TRUE(q.ExecSQL());
        });
    }

    void runService(const std::function<void(SecretaryService&)>& whileRunning = {}) {
        SecretaryService service(dir_.path());
        QObject::connect(&service, &SecretaryService::started, [&] {
            if (whileRunning) {
                whileRunning(service);
            }
            service.requestStop();
        });
        ASSERT_EQ(service.run(), 0) << log().right(600).toStdString();
    }

    QString path(const Seeded& s) const { return QDir(dir_.filePath(s.folder)).filePath(s.name); }

    void seed(const std::vector<Seeded>& entries) {
        for (const Seeded& s : entries) {
            switch (s.entry) {
                case Entry::File: {
                    QFile f(path(s));
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << s.name.toStdString();
                    f.write("RIFF");
                    break;
                }
                case Entry::Folder:
                    ASSERT_TRUE(QDir().mkpath(path(s)));
                    break;
                case Entry::Link:
                    ASSERT_TRUE(QFile::link(dir_.filePath("SecretaryVelmor.ini"), path(s)));
                    break;
            }
        }
    }

    void expectKept(const std::vector<Seeded>& entries) const {
        for (const Seeded& s : entries) {
            const QFileInfo info(path(s));
            EXPECT_EQ(info.exists() || info.isSymLink(), s.kept)
                << (s.folder + "/" + s.name).toStdString();
        }
    }
};

// What a crash leaves (removed) beside what rows name and what the service never made
// or made elsewhere (kept).
const std::vector<Seeded> kSeeded = {
    {kAudio, kNamedPrompt, true},
    {kAudio, "Audio_File_0000000102.wav", false},         // no row: its row never came
    {kAudio, "Audio_File_0000000103.wav", true},          // the row names it as .WAV
    {kAudio, "Audio_File_0000000101.wav.Ab3xY9", false},  // an upload cut short
    {kAudio, "Audio_File_0000000102.wav.q0Zk7T", false},  // an upload cut short
    {kAudio, "CountNewMsg.wav", true},                    // a prompt word, not made here
    {kAudio, "notes.txt", true},                          //
    {kAudio, "Audio_File_0000000104.wav", true, Entry::Link},
    {kAudio, "Audio_File_0000000105.wav", true, Entry::Folder},
    {kAudio, "VoiceMail_IVANOV_02_01_2026-9_05_08_0000ABCD.wav", true},  // not its folder
    {kVoice, kNamedVoice, true},
    {kVoice, "VoiceMail_IVANOV_02_01_2026-9_05_08_0000ABCD.wav", false},   // no row
    {kVoice, "VoiceMail_Петров_02_01_2026-10_00_00_0000ABCD.wav", false},  // no row
    {kVoice, "VoiceMail_IVANOV_02_01_2026-9_05_08_0000ABCD.wav.bak", true},
    {kVoice, "Audio_File_0000000106.wav", true},  // not its folder
    {kVoice, "Audio_File_0000000106.wav.Ab3xY9", true},
    {QString(), "Audio_File_0000000107.wav", true},  // outside both folders
    {QString(), "VoiceMail_IVANOV_02_01_2026-9_05_09_0000ABCD.wav", true},
};

}  // namespace

TEST_F(OrphanSweepTest, StartUpRemovesOnlyWhatCrashesLeftAndLogsIt) {
    seed(kSeeded);
    runService();
    expectKept(kSeeded);
    EXPECT_TRUE(QFile::exists(dir_.filePath("SecretaryVelmor.ini")));  // the link's target
    const QString text = log();
    EXPECT_TRUE(
        text.contains("  Вх. парамерты: Audio Files Bank\r\n  Сообщение: Удалены файлы, "
                      "оставшиеся после сбоя: Audio_File_0000000101.wav.Ab3xY9, "
                      "Audio_File_0000000102.wav, Audio_File_0000000102.wav.q0Zk7T"))
        << text.right(1500).toStdString();
    EXPECT_TRUE(
        text.contains("  Вх. парамерты: Voice Mail Bank\r\n  Сообщение: Удалены файлы, "
                      "оставшиеся после сбоя: "
                      "VoiceMail_IVANOV_02_01_2026-9_05_08_0000ABCD.wav, "
                      "VoiceMail_Петров_02_01_2026-10_00_00_0000ABCD.wav"));

    // A clean start finds nothing more to remove and says nothing about it.
    QFile::remove(dir_.filePath("service.log"));
    runService();
    EXPECT_FALSE(log().contains("оставшиеся после сбоя"));
}

TEST_F(OrphanSweepTest, RowsOfAnUnreachedSqlServerKeepEveryMadeName) {
    // On local tables with an MS SQL Server set up, that server's rows may name files
    // here: only uploads cut short go.
    writeConfig("MS_SQL=0\nTCP_IP_PORT=0\nADO_Server_SQL_Name=db\n");
    seed(kSeeded);
    runService();
    for (Seeded s : kSeeded) {
        s.kept = s.kept || !programs::isUnfinishedUploadName(s.name);
        expectKept({s});
    }
    EXPECT_TRUE(
        log().contains("Файлы без записей в базе данных не удаляются: их может называть "
                       "база данных MS SQL Server"));
}

TEST_F(OrphanSweepTest, NothingIsRemovedWhileAnotherServiceHoldsTheFolder) {
    seed(kSeeded);
    QLockFile other(dir_.filePath("secretaryd.lock"));
    ASSERT_TRUE(other.tryLock());
    runService();
    for (Seeded s : kSeeded) {
        s.kept = true;
        expectKept({s});
    }
    EXPECT_TRUE(
        log().contains("Папку службы занимает другая запущенная служба: файлы, "
                       "оставшиеся после сбоя, не удаляются"));
}

TEST(OrphanSweep, NamesAreReadFromALocalTablesFileWithoutChangingIt) {
    int argc = 1;
    char arg0[] = "test";
    char* argv[] = {arg0};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QString::fromLatin1(localtables::kFileName));
    orphans::NamedFiles none;
    EXPECT_TRUE(orphans::readNamedFilesFromLocalTables(file, none));  // no file: no names
    EXPECT_TRUE(none.prompts.isEmpty());
    {
        ASSERT_TRUE(localtables::open("sweep-fill", dir.path(), "pw", nullptr));
        QSqlQuery q(QSqlDatabase::database("sweep-fill"));
        ASSERT_TRUE(q.exec("insert into AudioFiles values ('Audio_File_00000001AA.Wav', 'a', 1)"));
        ASSERT_TRUE(q.exec("insert into voicemail (usercode, filename) values (1, 'V.wav ')"));
        q.finish();
        localtables::close("sweep-fill");
    }
    const QDateTime before = QFileInfo(file).lastModified();
    orphans::NamedFiles named;
    ASSERT_TRUE(orphans::readNamedFilesFromLocalTables(file, named));
    EXPECT_EQ(named.prompts, QSet<QString>{"audio_file_00000001aa.wav"});
    EXPECT_EQ(named.voiceMail, QSet<QString>{"v.wav"});
    EXPECT_FALSE(orphans::isPromptOrphan("Audio_File_00000001AA.wav", &named));
    EXPECT_TRUE(orphans::isPromptOrphan("Audio_File_00000001AB.wav", &named));
    EXPECT_EQ(QFileInfo(file).lastModified(), before);

    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    EXPECT_FALSE(orphans::readNamedFilesFromLocalTables(file, named));
}
