#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "files/file_size_limit_test_util.h"
#include "requests/programs/prompt_files.h"
#include "time/clock.h"

using namespace programs;

TEST(PromptFiles, ExtensionComesOnlyFromTheLastPartOfTheName) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Prompts\\hello.wav", ".wav"},
        {"C:\\Prompts\\hello.WAV", ".WAV"},
        {"/home/op/greeting.mp3", ".mp3"},
        {"hello", ".wav"},
        {"hello.", ".wav"},
        {"C:\\dir.old\\hello", ".wav"},  // the dot is in a folder, not the file
        {"a.wav\\..\\..\\etc", ".wav"},  // no extension in the last part
        {"x.wav/../../evil", ".wav"},
        {"x.w/av", ".wav"},
        {"x.verylongext", ".wav"},  // more than 8 characters
        {"x.wa v", ".wav"},
        {"x.зв", ".wav"},  // not Latin
        {"x.wav\\", ".wav"},
        {"x.a:b", ".wav"},
        {"x.tar.gz", ".gz"},
    };
    for (const auto& [name, ext] : cases) {
        EXPECT_EQ(promptExtension(QString::fromUtf8(name)), QString::fromUtf8(ext)) << name;
    }
}

TEST(PromptFiles, MadeNamesAreRecognisedAndNoOthers) {
    // What the start-up sweep may take for a prompt of the service's making.
    for (const char* ext : {".wav", ".WAV", ".mp3", ".abcdefgh"}) {
        EXPECT_TRUE(isMadePromptName(promptServerName(0x00ab12cd, 0x0f, ext))) << ext;
    }
    for (const char* other : {
             "Audio_File_00AB12CD0f.wav",        // lower-case digit
             "Audio_File_00AB12CD0.wav",         // one digit short
             "Audio_File_00AB12CD0F",            // no extension
             "Audio_File_00AB12CD0F.abcdefghi",  // extension too long
             "audio_file_00AB12CD0F.wav",
             "Audio_File_00AB12CD0F.wav.bak",
             "Audio_File_00AB12CD0F.wav.backup",
             "Audio_File_00AB12CD0F.wav.Ab3xY9",
             "notes.txt",
             "CountNewMsg.wav",
         }) {
        EXPECT_FALSE(isMadePromptName(QString::fromUtf8(other))) << other;
    }
}

TEST(PromptFiles, ServerNames) {
    EXPECT_EQ(promptServerName(0x00ab12cd, 0x0f, ".wav"),
              QStringLiteral("Audio_File_00AB12CD0F.wav"));
    EXPECT_EQ(promptServerName(0xffffffff, 0xff, ".mp3"),
              QStringLiteral("Audio_File_FFFFFFFFFF.mp3"));

    for (const char* ok : {"Audio_File_00AB12CD0F.wav", "prompt-1.wav"}) {
        EXPECT_TRUE(isPromptServerName(QString::fromUtf8(ok))) << ok;
    }
    for (const char* bad : {"", ".", "..", ".hidden", "../x.wav", "a/b.wav", "a\\b.wav", "x y.wav",
                            "звук.wav", "x\n.wav", "C:x.wav"}) {
        EXPECT_FALSE(isPromptServerName(QString::fromUtf8(bad))) << bad;
        EXPECT_TRUE(promptPath("/tmp/bank", QString::fromUtf8(bad)).isEmpty()) << bad;
    }
    EXPECT_EQ(promptPath("/tmp/bank", "a.wav"), QStringLiteral("/tmp/bank/a.wav"));
}

// A name that a file already has is not handed out again.
TEST(PromptFiles, FreeNameSkipsTakenNames) {
    // Both names are made in the same tick of the clock.
    ManualClock clock;
    Clock::install(&clock);
    QTemporaryDir dir;
    uint8_t next = 0;
    const QString first = freePromptName(dir.path(), ".wav", [&] { return next; });
    ASSERT_FALSE(first.isEmpty());
    QFile f(QDir(dir.path()).filePath(first));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    int asked = 0;
    const QString second = freePromptName(dir.path(), ".wav", [&] {
        ++asked;
        return uint8_t(asked == 1 ? 0 : 1);
    });
    EXPECT_NE(second, first);
    EXPECT_EQ(second.left(19), first.left(19));  // same tick count
    EXPECT_EQ(asked, 2);
    Clock::install(nullptr);
}

// A write replaces the whole file, and leaves nothing beside it; one that cannot be made
// leaves the earlier file as it was.
TEST(PromptFiles, WritesReplaceWholeFilesAndLeaveNothingBeside) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("Audio_File_0000000001.wav");
    ASSERT_TRUE(writePromptFile(path, "first"));
    ASSERT_TRUE(writePromptFile(path, "second version"));
    const auto contents = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(contents(), QByteArray("second version"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Audio_File_0000000001.wav"});

    EXPECT_FALSE(writePromptFile(QDir(dir.path()).filePath("missing/x.wav"), "x"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
}

// An upload over an earlier prompt on a disk that fills up part way: the earlier prompt is
// as it was, and the reason is said.
TEST(PromptFiles, AWriteCutShortLeavesTheEarlierPromptAsItWas) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("Audio_File_0000000001.wav");
    const QByteArray earlier(8046, 'e');
    ASSERT_TRUE(writePromptFile(path, earlier));
    wholefile::Result written;
    {
        FileSizeLimit full(4096);
        written = writePromptFile(path, QByteArray(11070, 'n'));
    }
    EXPECT_EQ(written.error, qt_error_string(EFBIG));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Audio_File_0000000001.wav"});
}

// A link in the bank at a prompt's name is replaced by the upload; the file it points to,
// anywhere, is never written.
TEST(PromptFiles, AnUploadReplacesALinkAndNeverWritesThroughIt) {
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside.ini");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ADO_Password=kept\n");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("bank"));
    const QString prompt = dir.filePath("bank/Audio_File_0000000001.wav");
    ASSERT_TRUE(QFile::link(outside, prompt));
    ASSERT_TRUE(writePromptFile(prompt, "RIFF uploaded"));
    EXPECT_FALSE(QFileInfo(prompt).isSymLink());
    QFile uploaded(prompt);
    ASSERT_TRUE(uploaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(uploaded.readAll(), "RIFF uploaded");
    QFile kept(outside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "ADO_Password=kept\n");
}
