// The start-up sweep on a service folder seeded with what crashes leave and with files
// that are not the service's to touch.

#include "host/orphan_sweep.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <tuple>

#include "db/local_tables.h"
#include "db/my_query.h"
#include "db/service_folder_test_fixture.h"
#include "files/leftovers.h"
#include "host/secretary_service.h"
#include "requests/programs/prompt_files.h"
#include "wave/wave_header.h"

namespace {

const QString kAudio = QStringLiteral("Audio Files Bank");
const QString kVoice = QStringLiteral("Voice Mail Bank");
const QString kNamedPrompt = QStringLiteral("Audio_File_0000000101.wav");
const QString kNamedVoice = QStringLiteral("VoiceMail_IVANOV_02_01_2026-9_05_07_0000ABCD.wav");

enum class Entry { File, Folder, Link };
enum class Outcome { Kept, Removed, SetAside };

struct Seeded {
    QString folder;  // inside the service folder; empty for the service folder itself
    QString name;
    Outcome outcome;
    Entry entry = Entry::File;
};

class OrphanSweepTest : public ServiceFolderTest {
protected:
    void SetUp() override {
        writeConfig("MS_SQL=0\nTCP_IP_PORT=21234\n");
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

    int runService(const std::function<void(SecretaryService&)>& whileRunning = {}) {
        SecretaryService service(dir_.path());
        service.listenOnFreePort();
        QObject::connect(&service, &SecretaryService::started, [&] {
            if (whileRunning) {
                whileRunning(service);
            }
            service.requestStop();
        });
        return service.run();
    }

    QString path(const Seeded& s) const { return QDir(dir_.filePath(s.folder)).filePath(s.name); }

    void seed(const std::vector<Seeded>& entries) {
        for (const Seeded& s : entries) {
            switch (s.entry) {
                case Entry::File: {
                    ASSERT_TRUE(QDir().mkpath(QFileInfo(path(s)).path()));
                    QFile f(path(s));
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << s.name.toStdString();
                    f.write("RIFF " + s.name.toUtf8());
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

    // The one folder of this start inside "Files Not In Database", or empty.
    QString asideFolder() const {
        const QDir aside(dir_.filePath(orphans::kSetAsideFolder));
        const QStringList starts = aside.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return starts.size() == 1 ? aside.filePath(starts.front()) : QString();
    }

    // Each entry where its outcome puts it, and nowhere else.
    void expectOutcomes(const std::vector<Seeded>& entries) const {
        const QString aside = asideFolder();
        for (const Seeded& s : entries) {
            const QFileInfo inPlace(path(s));
            const QString movedPath = QDir(QDir(aside).filePath(s.folder)).filePath(s.name);
            const std::string what = (s.folder + "/" + s.name).toStdString();
            EXPECT_EQ(inPlace.exists() || inPlace.isSymLink(), s.outcome == Outcome::Kept) << what;
            if (s.outcome == Outcome::Kept && s.entry == Entry::File) {
                QFile f(path(s));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << what;
                EXPECT_EQ(f.readAll(), "RIFF " + s.name.toUtf8()) << what;
            }
            const bool moved = !aside.isEmpty() && QFileInfo::exists(movedPath);
            EXPECT_EQ(moved, s.outcome == Outcome::SetAside) << what;
            if (moved) {
                QFile f(movedPath);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(f.readAll(), "RIFF " + s.name.toUtf8()) << what;
            }
        }
    }
};

// The folder an older service staged uploads in: no longer the service's to clear.
const QString kUploads = kAudio + "/.secretaryd-uploads";

// What a crash leaves: uploads cut short (removed) and files whose rows never came (set
// aside); beside them what rows name, what the service never made or made elsewhere, and
// an administrator's copies (kept).
const std::vector<Seeded> kSeeded = {
    {kAudio, kNamedPrompt, Outcome::Kept},
    {kAudio, "Audio_File_0000000102.wav", Outcome::SetAside},  // its row never came
    {kAudio, "Audio_File_0000000103.wav", Outcome::Kept},      // the row names it as .WAV
    {kAudio, wholefile::unfinishedName(kNamedPrompt, "secretaryd", 0),
     Outcome::Removed},  // an upload cut short
    {QString(), wholefile::unfinishedName("SecretaryVelmor.ini", "secretaryd", 1),
     Outcome::Removed},  // a save, by another user
    {"velmor-sim", wholefile::unfinishedName("played-CH1.wav", "velmor-sim", 0), Outcome::Removed},
    {kVoice, wholefile::unfinishedName(kNamedVoice, "secretaryd", 0),
     Outcome::Removed},  // no sound in it yet
    {kAudio, ".Audio_File_0000000101.wav.secretaryd-unfinished-Ab3xY9Zq0K",
     Outcome::Kept},  // named as the last build named it, and a person may
    {kUploads, ".Audio_File_0000000101.wav.new-Ab3xY9", Outcome::Kept},  // an older service's
    {kUploads, "Audio_File_0000000104.wav", Outcome::Kept},
    {kAudio, ".Audio_File_0000000101.wav.backup", Outcome::Kept},  // a person's hidden copies
    {QString(), ".SecretaryVelmor.ini.old-241201", Outcome::Kept},
    {QString(), ".SecretaryVelmor.ini.old-backup", Outcome::Kept},
    {kAudio, ".greeting.wav.new-draft1", Outcome::Kept},
    {kAudio, ".notes.txt.old-abcdef", Outcome::Kept},
    {QString(), ".SecretaryVelmor.ini.Ab3xY9", Outcome::Kept},    // named as the writer once did
    {kAudio, "Audio_File_0000000101.wav.backup", Outcome::Kept},  // copies beside a prompt
    {kAudio, "Audio_File_0000000101.wav.before", Outcome::Kept},
    {kAudio, "Audio_File_0000000101.wav.2026v1", Outcome::Kept},
    {kAudio, "Audio_File_0000000101.wav.Ab3xY9", Outcome::Kept},  // named as uploads once were
    {kAudio, "CountNewMsg.wav", Outcome::Kept},                   // a prompt word
    {kAudio, "notes.txt", Outcome::Kept},                         //
    {kAudio, "Audio_File_0000000104.wav", Outcome::Kept, Entry::Link},
    {kAudio, "Audio_File_0000000105.wav", Outcome::Kept, Entry::Folder},
    {kAudio, "VoiceMail_IVANOV_02_01_2026-9_05_08_0000ABCD.wav", Outcome::Kept},  // not its folder
    {kVoice, kNamedVoice, Outcome::Kept},
    {kVoice, "VoiceMail_IVANOV_02_01_2026-9_05_08_0000ABCD.wav", Outcome::SetAside},   // no row
    {kVoice, "VoiceMail_Петров_02_01_2026-10_00_00_0000ABCD.wav", Outcome::SetAside},  // no row
    {kVoice, "VoiceMail_IVANOV_02_01_2026-9_05_08_0000ABCD.wav.bak", Outcome::Kept},
    {kVoice, "Audio_File_0000000106.wav", Outcome::Kept},  // not its folder
    {kVoice, "Audio_File_0000000106.wav.Ab3xY9", Outcome::Kept},
    {QString(), "Audio_File_0000000107.wav", Outcome::Kept},  // outside both folders
    {QString(), "VoiceMail_IVANOV_02_01_2026-9_05_09_0000ABCD.wav", Outcome::Kept},
};

}  // namespace

TEST_F(OrphanSweepTest, RemovesOnlyUnfinishedUploadsAndSetsAsideWhatNoRowNames) {
    seed(kSeeded);
    ASSERT_EQ(runService(), 0) << log().right(600).toStdString();
    expectOutcomes(kSeeded);
    EXPECT_TRUE(QFile::exists(dir_.filePath("SecretaryVelmor.ini")));  // the link's target
    const QString text = log();
    const QString aside = QDir(dir_.path()).relativeFilePath(asideFolder());
    QStringList removed;  // the service folder first, then the others, as they are cleared
    for (const QString& folder : {QString(), kAudio, QString("velmor-sim"), kVoice}) {
        QStringList here;
        for (const Seeded& s : kSeeded) {
            if (s.outcome == Outcome::Removed && s.folder == folder) {
                here << (folder.isEmpty() ? s.name : folder + "/" + s.name);
            }
        }
        here.sort();
        removed << here;
    }
    EXPECT_TRUE(text.contains(
        "  Сообщение: Удалены файлы, оставшиеся после сбоя: " + removed.join(", ") + "\r\n"))
        << text.right(1500).toStdString();
    EXPECT_TRUE(
        text.contains("  Вх. парамерты: Audio Files Bank\r\n  Сообщение: Файлы, которых "
                      "нет в базе данных, перенесены в \"" +
                      aside + "/Audio Files Bank\": Audio_File_0000000102.wav"))
        << text.right(1500).toStdString();
    EXPECT_TRUE(
        text.contains("  Вх. парамерты: Voice Mail Bank\r\n  Сообщение: Файлы, которых "
                      "нет в базе данных, перенесены в \"" +
                      aside +
                      "/Voice Mail Bank\": "
                      "VoiceMail_IVANOV_02_01_2026-9_05_08_0000ABCD.wav, "
                      "VoiceMail_Петров_02_01_2026-10_00_00_0000ABCD.wav"));

    // A clean start finds nothing more to do and says nothing about it; what it kept, it
    // keeps however often it starts.
    for (int start = 2; start <= 3; ++start) {
        QFile::remove(dir_.filePath("service.log"));
        ASSERT_EQ(runService(), 0);
        EXPECT_FALSE(log().contains("оставшиеся после сбоя")) << start;
        EXPECT_FALSE(log().contains("перенесены")) << start;
        for (const Seeded& s : kSeeded) {
            if (s.outcome == Outcome::Kept) {
                expectOutcomes({s});
            }
        }
    }
}

TEST_F(OrphanSweepTest, RowsOfAnUnreachedSqlServerKeepEveryMadeName) {
    // On local tables with an MS SQL Server set up, that server's rows may name files
    // here: only uploads cut short go.
    writeConfig("MS_SQL=0\nTCP_IP_PORT=21234\nADO_Server_SQL_Name=db\n");
    seed(kSeeded);
    ASSERT_EQ(runService(), 0);
    for (Seeded s : kSeeded) {
        if (s.outcome == Outcome::SetAside) {
            s.outcome = Outcome::Kept;
        }
        expectOutcomes({s});
    }
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(orphans::kSetAsideFolder)));
    EXPECT_TRUE(
        log().contains("Файлы без записей в базе данных не удаляются: их может называть "
                       "база данных MS SQL Server"));
}

TEST_F(OrphanSweepTest, AnotherServiceOnTheFolderEndsTheStartUpBeforeItTouchesAnything) {
    seed(kSeeded);
    const QString logBefore = log();
    QLockFile other(dir_.filePath("secretaryd.lock"));
    ASSERT_TRUE(other.tryLock());
    EXPECT_EQ(runService(), 1);
    for (Seeded s : kSeeded) {
        s.outcome = Outcome::Kept;
        expectOutcomes({s});
    }
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(orphans::kSetAsideFolder)));
    EXPECT_EQ(log(), logBefore);  // not even the banner: the log is the other service's
}

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs held_writer with `args` until it is held part way, and kills it there.
void killHeldWriter(const QStringList& args) {
    QProcess writer;
    writer.start(HELD_WRITER_PATH, args);
    QByteArray said;
    while (!said.contains("held") && writer.waitForReadyRead(20000)) {
        said += writer.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("held"))
        << args.join(' ').toStdString() << ": " << writer.readAllStandardError().toStdString();
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(20000));
}

// What writers left in `folders` (inside the service folder `dir`), in order.
QStringList leftoversIn(const QDir& dir, const QStringList& folders) {
    QStringList found;
    for (const QString& folder : folders) {
        const QDir in(dir.filePath(folder));
        for (const QString& name : in.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (wholefile::leftoverOf(name)) {
                found << (folder.isEmpty() ? name : folder + "/" + name);
            }
        }
    }
    return found;
}

}  // namespace

// Writers of the service killed part way: a settings save, a prompt upload, a voice message,
// and a settings save that a user who cannot give the file away writes in place. The next
// start leaves nothing of them, names what it removed and put back, and the settings file
// is as it was before the save. The caller's words are kept: the message cut off is a WAV
// file whose header says the length it has, where the administrator finds it.
TEST_F(OrphanSweepTest, WhatWritersKilledPartWayLeftIsGoneAfterTheNextStart) {
    // The value saved comes early in the file, so that a file written half over is not as it
    // was.
    writeConfig("ADO_Password=Old\nMS_SQL=0\nTCP_IP_PORT=21234\n");
    const QString settings = dir_.filePath("SecretaryVelmor.ini");
    const QByteArray before = contents(settings);
    const QDir dir(dir_.path());
    const auto leftovers = [&dir] { return leftoversIn(dir, {QString(), kAudio, kVoice}); };
    for (const char* kind : {"settings", "upload", "voice"}) {
        killHeldWriter({kind, dir_.path()});
    }
    QStringList unfinished = leftovers();
    ASSERT_EQ(unfinished.size(), 3) << unfinished.join(' ').toStdString();
    EXPECT_EQ(contents(settings), before);
    const QString cutMessage = wholefile::leftoverOf(QFileInfo(unfinished[2]).fileName())->target;
    const qint64 cutSize = QFileInfo(dir_.filePath(unfinished[2])).size();
    unfinished.removeLast();  // the message, which is kept

    const bool inPlace = ::geteuid() == 0;  // root makes a file of another user
    if (inPlace) {
        for (const auto& [path, uid, mode] :
             {std::tuple{dir_.path(), 0, 0775}, std::tuple{settings, 1, 0664}}) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid, 65534), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        }
        // Another user's save, in place: the first save's unfinished file is root's, for the
        // sweep at start.
        killHeldWriter({"settings", dir_.path(), "65534", "65534"});
        EXPECT_NE(contents(settings), before);  // half written
        ASSERT_EQ(leftovers().size(), 4);
    }

    QFile::remove(dir_.filePath("service.log"));
    ASSERT_EQ(runService(), 0) << log().right(1500).toStdString();
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(contents(settings), before);
    const QString text = log();
    EXPECT_TRUE(text.contains(
        "  Сообщение: Удалены файлы, оставшиеся после сбоя: " + unfinished.join(", ") + "\r\n"))
        << text.right(1500).toStdString();
    EXPECT_EQ(text.contains("  Сообщение: Файлам, запись которых прервал сбой, возвращено "
                            "прежнее содержимое: SecretaryVelmor.ini\r\n"),
              inPlace)
        << text.right(1500).toStdString();

    const QString keptIn = dir.relativeFilePath(asideFolder()) + "/" + kVoice;
    EXPECT_TRUE(
        text.contains("  Вх. парамерты: Voice Mail Bank\r\n  Сообщение: Голосовые "
                      "сообщения, запись которых прервал сбой, сохранены в \"" +
                      keptIn + "\": " + cutMessage + "\r\n"))
        << text.mid(text.indexOf("Голосовые"), 400).toStdString();
    const QByteArray kept = contents(dir.filePath(keptIn + "/" + cutMessage));
    ASSERT_GE(kept.size(), cutSize - 1);
    const TWaveHeader header = TWaveHeader::fromBytes(kept.constData());
    EXPECT_TRUE(header.Format.isSupportedPcmMono());
    EXPECT_EQ(header.DataSize, uint32_t(kept.size() - wave::kHeaderSize));
    EXPECT_EQ(header.RiffSize, header.DataSize + wave::kRiffOverhead);
    EXPECT_EQ(header.DataSize % header.Format.nBlockAlign, 0u);
}

// A caller's message cut off by a crash 2.5 s into its recording: what the caller said until
// the last second is on the disk, and the next start keeps it with its length.
TEST_F(OrphanSweepTest, AMessageCutOffKeepsAllButItsLastSecond) {
    writeConfig("MS_SQL=0\nTCP_IP_PORT=21234\n");
    killHeldWriter({"voice-cut", dir_.path()});
    ASSERT_EQ(runService(), 0) << log().right(1500).toStdString();
    const QDir kept(asideFolder() + "/" + kVoice);
    const QStringList messages = kept.entryList(QDir::Files);
    ASSERT_EQ(messages.size(), 1) << asideFolder().toStdString();
    const QByteArray message = contents(kept.filePath(messages.front()));
    ASSERT_GE(message.size(), wave::kHeaderSize);
    const TWaveHeader header = TWaveHeader::fromBytes(message.constData());
    const double seconds = double(header.DataSize) / header.Format.nAvgBytesPerSec;
    EXPECT_GE(seconds, 1.5);
    EXPECT_LE(seconds, 2.5);
}

// A settings file that links elsewhere is written where it points: what a writer killed there
// left is cleared too, and nothing else of that folder is touched.
TEST_F(OrphanSweepTest, AKilledSaveOfALinkedSettingsFileIsClearedWhereItPoints) {
    QTemporaryDir elsewhere;
    const QString real = QDir(elsewhere.path()).filePath("secretary.ini");
    const QString settings = dir_.filePath("SecretaryVelmor.ini");
    ASSERT_TRUE(QFile::rename(settings, real));
    ASSERT_TRUE(QFile::link(real, settings));
    const QString persons = QDir(elsewhere.path()).filePath(".secretary.ini.old-241201");
    QFile(persons).open(QIODevice::WriteOnly);
    const QByteArray before = contents(real);
    killHeldWriter({"settings", dir_.path()});
    const QStringList left = leftoversIn(QDir(elsewhere.path()), {QString()});
    ASSERT_EQ(left.size(), 1);

    ASSERT_EQ(runService(), 0) << log().right(1500).toStdString();
    EXPECT_EQ(leftoversIn(QDir(elsewhere.path()), {QString()}), QStringList());
    EXPECT_TRUE(QFileInfo(settings).isSymLink());
    EXPECT_EQ(contents(real), before);
    EXPECT_TRUE(QFile::exists(persons));
    EXPECT_TRUE(log().contains("Удалены файлы, оставшиеся после сбоя: " + elsewhere.path() + "/" +
                               left.front()))
        << log().right(1500).toStdString();
}

// An older service's folder of uploads that is a link: nothing of the folder it points to
// is touched.
TEST_F(OrphanSweepTest, ALinkedFolderOfUploadsLosesNothing) {
    QTemporaryDir elsewhere;
    const QStringList names = {"Audio_File_0000000101.wav", ".x.secretaryd-unfinished-Ab3xY9Zq0K",
                               "notes.txt"};
    for (const QString& name : names) {
        QFile f(QDir(elsewhere.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    ASSERT_TRUE(QFile::link(elsewhere.path(), dir_.filePath(kUploads)));
    ASSERT_EQ(runService(), 0);
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{".x.secretaryd-unfinished-Ab3xY9Zq0K", "Audio_File_0000000101.wav",
                           "notes.txt"}));
    EXPECT_TRUE(QFileInfo(dir_.filePath(kUploads)).isSymLink());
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
    EXPECT_EQ(orphans::promptLeftover("Audio_File_00000001AA.wav", &named),
              orphans::Leftover::None);
    EXPECT_EQ(orphans::promptLeftover("Audio_File_00000001AB.wav", &named),
              orphans::Leftover::Unnamed);
    EXPECT_EQ(QFileInfo(file).lastModified(), before);

    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    EXPECT_FALSE(orphans::readNamedFilesFromLocalTables(file, named));
}
