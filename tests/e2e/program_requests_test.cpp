// Programs and subroutines through the real service on loopback with its local
// tables: the catalogue, the running and linked-program refusals, the contents
// blobs with their checks, and prompt uploads into "Audio Files Bank".

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>

#include "db/my_query.h"
#include "files/file_size_limit_test_util.h"
#include "files/standard_error_capture_test_util.h"
#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/wire_client.h"
#include "host/secretary_service.h"
#include "program/stored_command.h"
#include "program/stored_link.h"
#include "records/prg_rec.h"
#include "text/cp1251.h"

using namespace harness;

namespace {

// A success reply with `code` (above 0) or an error reply with `code`.
::testing::AssertionResult hasCode(const QByteArray& m, int32_t code) {
    // A positive code names a success reply and is checked as `code - 100`, so 126 becomes
    // `isSuccess(m, 26)`; zero or a negative code is checked unchanged as an error reply.
    const bool ok = code > 0 ? reply::isSuccess(m, code - 100) : reply::isError(m, code);
    if (ok) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "expected " << code << ", got " << reply::describe(m).toStdString();
}

QByteArray commandsMessage(int32_t code, int32_t owner, const std::vector<TStoredCommand>& cmds) {
    // The count goes in as its own field, so the blob's first four bytes, where packCommands puts
    // that same count, are dropped before the records are sent as the tail.
    const QByteArray blob = packCommands(cmds);
    return msg::withTail(code, owner, int32_t(cmds.size()), blob.mid(4));
}

TStoredCommand command(int32_t op, const QString& p1, int32_t next) {
    // Only the first parameter and the next index are set; any other field keeps whatever
    // newStoredCommand gives for the op.
    TStoredCommand c = newStoredCommand(op);
    c.setParamText(1, p1);
    c.NextIndex = next;
    return c;
}

// A small program that passes the service's check.
std::vector<TStoredCommand> goodProgram() {
    // The begin command points on to index 1, and the pause, with its text parameter "1000", ends
    // the chain with -1; other tests change one field of this pair to make it fail.
    return {command(opBegin, {}, 1), command(opPause, QStringLiteral("1000"), -1)};
}

// Each test gets its own service, an admin connection logged in before the test body runs, and the
// path of the service's prompt folder.
class ProgramRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture stops here if the service failed to start or the login was not answered with
        // success 101, since every later request depends on both.
        ASSERT_TRUE(service_.started());
        ASSERT_TRUE(admin_.connectTo(service_.port()));
        ASSERT_TRUE(hasCode(admin_.login("TULPO", "tulpo"), 101));
        // The folder path is read from the service itself so that file checks look exactly where
        // uploads are written.
        service_.call([this](SecretaryService& s) { bank_ = s.audioDir(); });
    }

    QByteArray ask(const QByteArray& m) { return admin_.request(m); }

    // The reply must carry `request + 100`; its items are cut into records of prgrec::kSize bytes
    // and read one by one, and a failed code is reported without stopping the test.
    std::vector<TPrgRec> list(int32_t request) {
        const QByteArray r = ask(msg::request(request));
        EXPECT_TRUE(hasCode(r, request + 100));
        return reply::items<TPrgRec>(r, prgrec::kSize, readPrgRec);
    }

    // Returns the first entry whose name matches exactly, or nullopt when none does, which lets
    // tests assert that something is absent after a delete.
    std::optional<TPrgRec> listed(int32_t request, const QString& name) {
        for (const TPrgRec& p : list(request)) {
            if (p.name == name) {
                return p;
            }
        }
        return std::nullopt;
    }

    // Adds a program with output and DTMF detection on, expecting 126, then finds its code by
    // listing, since the add reply is not read for it. The result is 0 when the name cannot be
    // found.
    int32_t addProgram(const QString& name) {
        TPrgRec p;
        p.name = name;
        p.outputOn = true;
        p.dtmfDetectOn = true;
        EXPECT_TRUE(hasCode(ask(msg::program(rqAddPrg, p)), 126));
        const auto added = listed(rqSendPrgList, name);
        return added ? added->code : 0;
    }

    // Same as addProgram but for subroutines, with success code 137 and the subroutine list.
    int32_t addSubroutine(const QString& name) {
        TPrgRec p;
        p.name = name;
        EXPECT_TRUE(hasCode(ask(msg::program(rqAddSubrtn, p)), 137));
        const auto added = listed(rqSendSubrtnList, name);
        return added ? added->code : 0;
    }

    // Runs a statement on the service's own query.
    void sql(const QString& statement) {
        // The service's own query is closed and cleared before each statement, so any earlier
        // dataset or text on it does not carry over; a failed statement is reported with its text.
        service_.call([&](SecretaryService& s) {
            TMyQuery& q = s.MyQuery();
            q.Close();
            q.ClearSQL();
            q.AddSQL(statement);
            EXPECT_TRUE(q.ExecSQL()) << statement.toStdString();
        });
    }

    // One text or blob column of every row a select gives.
    QList<QByteArray> column(const QString& statement, const char* name) {
        // Reads one field, by name, from every row as raw bytes, in the order the dataset yields
        // them; a select with no rows gives an empty list.
        QList<QByteArray> out;
        service_.call([&](SecretaryService& s) {
            TMyQuery& q = s.MyQuery();
            q.Close();
            q.ClearSQL();
            q.AddSQL(statement);
            EXPECT_TRUE(q.Open()) << statement.toStdString();
            for (TMyDataSet& ds = q.DataSet(); !ds.Eof(); ds.Next()) {
                out << ds.FieldByName(QString::fromLatin1(name)).AsBytes();
            }
        });
        return out;
    }

    // The hard name is built from the program code, so each program linked this way gets its own
    // channel row; secretaryactive is written as the text 'true' or 'false'.
    void linkChannel(int32_t program, bool running) {
        sql(QStringLiteral("insert into channellist (devicename, channelhardname, programcode, "
                           "secretaryactive) values ('dev', 'ch%1', %1, '%2')")
                .arg(program)
                .arg(running ? "true" : "false"));
    }

    // Hidden files are listed too, so a stray file of any kind shows up in the counts.
    QStringList bankFiles() const { return QDir(bank_).entryList(QDir::Files | QDir::Hidden); }

    TestService service_;
    WireClient admin_;
    QString bank_;
};

}  // namespace

TEST_F(ProgramRequestsTest, ProgramCatalogueRoundTrip) {
    TPrgRec p;
    p.name = QStringLiteral("Приветствие");
    p.notice = QStringLiteral("дневная смена");
    p.isExclusive = true;
    p.outputOn = false;
    p.dtmfDetectOn = true;
    p.waitMessage = 1500;
    p.playOverlap = 20;
    p.dialTone = true;
    // 126 is the add-program success code; the code the service assigns is then copied into `p`,
    // so the equality check compares every other field as it was sent.
    ASSERT_TRUE(hasCode(ask(msg::program(rqAddPrg, p)), 126));
    auto stored = listed(rqSendPrgList, p.name);
    ASSERT_TRUE(stored);
    p.code = stored->code;
    EXPECT_EQ(*stored, p);

    // The same name again is refused; so is renaming another program to it.
    EXPECT_TRUE(hasCode(ask(msg::program(rqAddPrg, p)), errProgramExists));
    // A second program is needed so that renaming `p`'s name onto a different code can be tried;
    // after the refusal that program must still be listed under its own name.
    const int32_t other = addProgram(QStringLiteral("Ночь"));
    TPrgRec clash = p;
    clash.code = other;
    EXPECT_TRUE(hasCode(ask(msg::program(rqChangePrg, clash)), errProgramExists));
    EXPECT_TRUE(listed(rqSendPrgList, QStringLiteral("Ночь")));

    // Changing the options under the program's own name, then renaming it.
    p.isExclusive = false;
    p.waitMessage = 250;
    // Changing a program while keeping its own name must not count as a clash with itself.
    EXPECT_TRUE(hasCode(ask(msg::program(rqChangePrg, p)), 125));
    EXPECT_EQ(*listed(rqSendPrgList, p.name), p);
    // The rename goes through the same change request, with the program matched by its code.
    p.name = QStringLiteral("Вечер");
    EXPECT_TRUE(hasCode(ask(msg::program(rqChangePrg, p)), 125));
    EXPECT_EQ(*listed(rqSendPrgList, p.name), p);

    TPrgRec missing = p;
    // Both an unknown code and an unknown name are used, so the refusal cannot come from a name
    // clash.
    missing.code = 9999;
    missing.name = QStringLiteral("Нет такой");
    EXPECT_TRUE(hasCode(ask(msg::program(rqChangePrg, missing)), errNoProgram));
    EXPECT_TRUE(hasCode(ask(msg::withI32(rqDeletePrg, 26, 9999)), errNoProgram));

    EXPECT_TRUE(hasCode(ask(msg::withI32(rqDeletePrg, 26, p.code)), 127));
    EXPECT_FALSE(listed(rqSendPrgList, p.name));
    // Only "Ночь" is left at this point, because the first program was renamed and then deleted.
    EXPECT_EQ(list(rqSendPrgList).size(), 1u);
}

TEST_F(ProgramRequestsTest, SubroutineCatalogue) {
    TPrgRec s;
    s.name = QStringLiteral("Ввод PIN");
    s.notice = QStringLiteral("четыре цифры");
    s.isExclusive = true;  // options are ignored for subroutines
    s.waitMessage = 77;
    // A second add under the same name is refused with errSubroutineExists, just as for programs.
    ASSERT_TRUE(hasCode(ask(msg::program(rqAddSubrtn, s)), 137));
    EXPECT_TRUE(hasCode(ask(msg::program(rqAddSubrtn, s)), errSubroutineExists));
    auto stored = listed(rqSendSubrtnList, s.name);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->notice, s.notice);
    // isExclusive and waitMessage were set on the request, but the stored subroutine comes back
    // with false and 0.
    EXPECT_FALSE(stored->isExclusive);
    EXPECT_EQ(stored->waitMessage, 0);

    const int32_t other = addSubroutine(QStringLiteral("Меню"));
    TPrgRec change = *stored;
    // The new code belongs to "Меню" while the name is still the first subroutine's, so the change
    // clashes with it.
    change.code = other;
    EXPECT_TRUE(hasCode(ask(msg::program(rqChangeSubrtn, change)), errSubroutineExists));
    change = *stored;
    change.notice = QStringLiteral("пять цифр");
    EXPECT_TRUE(hasCode(ask(msg::program(rqChangeSubrtn, change)), 136));
    EXPECT_EQ(listed(rqSendSubrtnList, s.name)->notice, change.notice);

    change.code = 9999;
    EXPECT_TRUE(hasCode(ask(msg::program(rqChangeSubrtn, change)), errNoSubroutine));
    EXPECT_TRUE(hasCode(ask(msg::withI32(rqDeleteSubrtn, 26, 9999)), errNoSubroutine));

    // A subroutine that programs have used is deleted all the same.
    const int32_t program = addProgram(QStringLiteral("С подпрограммой"));
    // 132 is the save-commands success code; this gives the program stored contents before the
    // subroutine is deleted with 138.
    ASSERT_TRUE(hasCode(ask(commandsMessage(rqSavePrgCommands, program, goodProgram())), 132));
    EXPECT_TRUE(hasCode(ask(msg::withI32(rqDeleteSubrtn, 26, stored->code)), 138));
    EXPECT_FALSE(listed(rqSendSubrtnList, s.name));
    EXPECT_TRUE(listed(rqSendSubrtnList, QStringLiteral("Меню")));
}

// A program linked to a channel: changed and saved while the channel is stopped,
// refused (-26) while it runs; never deleted (-21); one a schedule uses, -29.
TEST_F(ProgramRequestsTest, LinkedAndRunningPrograms) {
    const int32_t code = addProgram(QStringLiteral("Линия 1"));
    // The channel row starts out stopped, so change and save succeed here, while delete is still
    // refused because of the link alone.
    linkChannel(code, false);
    TPrgRec p = *listed(rqSendPrgList, QStringLiteral("Линия 1"));
    p.notice = QStringLiteral("остановлен");
    EXPECT_TRUE(hasCode(ask(msg::program(rqChangePrg, p)), 125));
    ASSERT_TRUE(hasCode(ask(commandsMessage(rqSavePrgCommands, code, goodProgram())), 132));
    EXPECT_TRUE(hasCode(ask(msg::withI32(rqDeletePrg, 26, code)), errProgramOnChannel));

    // Marking the same row active switches every later content request for this program to
    // errProgramRunning.
    sql(QStringLiteral("update channellist set secretaryactive='true' where programcode=%1")
            .arg(code));
    p.notice = QStringLiteral("работает");
    EXPECT_TRUE(hasCode(ask(msg::program(rqChangePrg, p)), errProgramRunning));
    std::vector<TStoredCommand> other = goodProgram();
    // These commands differ from the stored ones only in the pause text, so the read-back below
    // can tell whether anything was written.
    other[1].setParamText(1, QStringLiteral("2000"));
    EXPECT_TRUE(hasCode(ask(commandsMessage(rqSavePrgCommands, code, other)), errProgramRunning));
    // A links save with an empty tail is refused in the same way.
    EXPECT_TRUE(hasCode(ask(msg::withTail(rqSavePrglinks, code, 0, {})), errProgramRunning));
    // Menu-tree blobs are the console's own and may be saved meanwhile.
    EXPECT_TRUE(hasCode(ask(msg::withTail(rqSaveTree, code, 3, "abc")), 145));

    const QByteArray r = ask(msg::withI32(rqSendPrgCommands, 26, code));
    // The stored commands are still the first saved set, and the notice still reads "остановлен",
    // which shows that the refused change left the record as it was.
    EXPECT_EQ(r.mid(26, commandsBlobSize(2)), packCommands(goodProgram()));
    EXPECT_EQ(listed(rqSendPrgList, QStringLiteral("Линия 1"))->notice,
              QStringLiteral("остановлен"));

    const int32_t planned = addProgram(QStringLiteral("По расписанию"));
    // The plan row refers to `planned` through prgID; that reference alone blocks the delete with
    // errProgramInPlan.
    sql(QStringLiteral("insert into plans (plantype, ChannelID, prgID) values (1, 1, %1)")
            .arg(planned));
    EXPECT_TRUE(hasCode(ask(msg::withI32(rqDeletePrg, 26, planned)), errProgramInPlan));
}

TEST_F(ProgramRequestsTest, CompiledCommands) {
    const int32_t code = addProgram(QStringLiteral("Команды"));
    // Never saved: a 277-byte reply with no records.
    QByteArray r = ask(msg::withI32(rqSendPrgCommands, 26, code));
    // 130 is the send-commands success code.
    ASSERT_TRUE(hasCode(r, 130));
    EXPECT_EQ(r.size(), 277);
    // The count sits at offset 26 of the reply, where the stored blob begins.
    EXPECT_EQ(wire::getI32(r, 26), 0);

    ASSERT_TRUE(hasCode(ask(commandsMessage(rqSavePrgCommands, code, goodProgram())), 132));
    const QByteArray stored = packCommands(goodProgram());

    std::vector<TStoredCommand> failsCheck = goodProgram();
    // The text "1000 ms" is what fails the check; the same text is accepted for subroutines in a
    // later test.
    failsCheck[1].setParamText(1, QStringLiteral("1000 ms"));
    std::vector<TStoredCommand> outside = goodProgram();
    outside[0].NextIndex = 2;  // one past the last command
    QByteArray negative = commandsMessage(rqSavePrgCommands, code, goodProgram());
    // The count field at offset 30 is overwritten after packing, so the records sent stay
    // well-formed and only the count is wrong.
    wire::putI32(negative, 30, -1);
    QByteArray pastLen = commandsMessage(rqSavePrgCommands, code, goodProgram());
    // A count of 3 with only two records sent claims more than the message carries.
    wire::putI32(pastLen, 30, 3);

    const struct {
        const char* what;
        QByteArray m;
        int32_t code;
    } refused[] = {
        {"a parameter fails the check", commandsMessage(rqSavePrgCommands, code, failsCheck),
         errBadAlgorithm},
        {"an index outside the program", commandsMessage(rqSavePrgCommands, code, outside),
         errBadAlgorithm},
        {"negative count", negative, errUnknownRequest},
        {"count past Len", pastLen, errUnknownRequest},
        {"no such program", commandsMessage(rqSavePrgCommands, 9999, goodProgram()), errNoProgram},
    };
    // After every refused save the stored blob must read back byte for byte as the good program,
    // so no refusal may overwrite or partly write it.
    for (const auto& c : refused) {
        EXPECT_TRUE(hasCode(ask(c.m), c.code)) << c.what;
        r = ask(msg::withI32(rqSendPrgCommands, 26, code));
        EXPECT_EQ(r.mid(26, stored.size()), stored) << c.what;
    }
    // Exactly the count and its records are kept: no padding after them.
    const QList<QByteArray> blob =
        column(QStringLiteral("select commands from programs where code=%1").arg(code), "commands");
    ASSERT_EQ(blob.size(), 1);
    EXPECT_EQ(blob[0], stored);

    EXPECT_TRUE(hasCode(ask(msg::withI32(rqSendPrgCommands, 26, 9999)), errNoProgram));
    // A links request for an unknown code is refused the same way as a commands request.
    EXPECT_TRUE(hasCode(ask(msg::withI32(rqSendPrgLinks, 26, 9999)), errNoProgram));
}

// Subroutine commands are kept without the check; links of both kinds as sent.
TEST_F(ProgramRequestsTest, SubroutineContentsAndLargeLinks) {
    const int32_t sub = addSubroutine(QStringLiteral("Подпрограмма"));
    std::vector<TStoredCommand> unchecked = goodProgram();
    unchecked[1].setParamText(1, QStringLiteral("1000 ms"));
    // The "1000 ms" text that programs refuse is saved here with 141 and read back unchanged with
    // 139.
    ASSERT_TRUE(hasCode(ask(commandsMessage(rqSaveSubrtnCommands, sub, unchecked)), 141));
    QByteArray r = ask(msg::withI32(rqSendSubrtnCommands, 26, sub));
    ASSERT_TRUE(hasCode(r, 139));
    EXPECT_EQ(r.mid(26, commandsBlobSize(2)), packCommands(unchecked));

    // 833 links: a blob of 10,000 bytes, sent back in a reply of 10,027.
    std::vector<TStoredLink> links;
    for (int i = 0; i < 833; ++i) {
        // The three fields are distinct on each link, and every third link has -1 in the last one,
        // so a misplaced field would show in the byte comparison.
        links.push_back({i, i + 1, i % 3 == 0 ? -1 : i});
    }
    const QByteArray blob = packLinks(links);
    // 4 count bytes plus 833 records of 12 bytes each (9996) make exactly 10,000.
    ASSERT_EQ(blob.size(), 10000);
    const int32_t program = addProgram(QStringLiteral("Большой"));
    for (const auto& [save, send, owner] :
         {std::tuple{rqSavePrglinks, rqSendPrgLinks, program},
          std::tuple{rqSaveSubrtnLinks, rqSendSubrtnLinks, sub}}) {
        // Programs and subroutines take the same blob under their own save and send codes, and
        // each success is checked as `request + 100`.
        ASSERT_TRUE(hasCode(ask(msg::withTail(save, owner, 833, blob.mid(4))), save + 100));
        r = ask(msg::withI32(send, 26, owner));
        ASSERT_TRUE(hasCode(r, send + 100));
        // The reply is 27 bytes longer than the blob: 10,000 + 27 = 10,027.
        EXPECT_EQ(r.size(), 10027);
        EXPECT_EQ(r.mid(26, 10000), blob);
    }

    EXPECT_TRUE(hasCode(ask(msg::withTail(rqSaveSubrtnLinks, 9999, 0, {})), errNoSubroutine));
    EXPECT_TRUE(hasCode(ask(msg::withTail(rqSaveSubrtnCommands, 9999, 0, {})), errNoSubroutine));
    EXPECT_TRUE(hasCode(ask(msg::withI32(rqSendSubrtnLinks, 26, 9999)), errNoSubroutine));
    // A negative count (-3) and a count of 21 with an empty tail are both refused with
    // errUnknownRequest.
    EXPECT_TRUE(hasCode(ask(msg::withTail(rqSaveSubrtnLinks, sub, -3, {})), errUnknownRequest));
    EXPECT_TRUE(hasCode(ask(msg::withTail(rqSaveSubrtnLinks, sub, 21, {})), errUnknownRequest));
}

TEST_F(ProgramRequestsTest, MenuTree) {
    const int32_t code = addProgram(QStringLiteral("Меню"));
    // A tree of no levels is sent padded to 277 bytes; only its count is kept.
    ASSERT_TRUE(hasCode(ask(msg::withTail(rqSaveTreeMenu, code, 0, {})), 143));
    // Only the four-byte zero count is stored, not the padding of the message.
    EXPECT_EQ(
        column(QStringLiteral("select treemenu from programs where code=%1").arg(code), "treemenu"),
        QList<QByteArray>{QByteArray(4, '\0')});

    // 1852 × 2 + 680 = 4384 bytes. Filling them with i % 251 gives a pattern that does not repeat
    // every 1852 bytes (1852 % 251 = 95), so data shifted by one level would not compare equal.
    QByteArray levels(1852 * 2 + 680, '\0');
    for (qsizetype i = 0; i < levels.size(); ++i) {
        levels[i] = char(i % 251);
    }
    ASSERT_TRUE(hasCode(ask(msg::withTail(rqSaveTreeMenu, code, 2, levels)), 143));
    QByteArray r = ask(msg::withI32(rqSendTreeMenu, 26, code));
    ASSERT_TRUE(hasCode(r, 144));
    EXPECT_EQ(wire::getI32(r, 26), 2);
    // The reply holds the count at offset 26 and then the levels from 30, with one trailing zero
    // byte.
    EXPECT_EQ(r.mid(30), levels + '\0');  // Len = L + 27
    // The same bytes sent with a count of 3 levels are refused.
    EXPECT_TRUE(hasCode(ask(msg::withTail(rqSaveTreeMenu, code, 3, levels)), errUnknownRequest));

    const QByteArray text = cp1251::encode(QStringLiteral("Главное\r\n\tСправка\r\n"));
    // The count is the text's length, so the four extra "XXXX" bytes after it fall outside what is
    // saved.
    ASSERT_TRUE(
        hasCode(ask(msg::withTail(rqSaveTree, code, int32_t(text.size()), text + "XXXX")), 145));
    r = ask(msg::withI32(rqSendTree, 26, code));
    ASSERT_TRUE(hasCode(r, 146));
    // Unlike the tree of levels, this reply keeps the fixed 277-byte size, with the text placed at
    // offset 30.
    EXPECT_EQ(r.size(), 277);
    EXPECT_EQ(wire::getI32(r, 26), text.size());
    EXPECT_EQ(r.mid(30, text.size()), text);
    // A count of 400 is larger than the text actually sent, so the save is refused.
    EXPECT_TRUE(hasCode(ask(msg::withTail(rqSaveTree, code, 400, text)), errUnknownRequest));
    EXPECT_TRUE(hasCode(ask(msg::withTail(rqSaveTree, 9999, 3, "abc")), errNoProgram));
    EXPECT_TRUE(hasCode(ask(msg::withI32(rqSendTree, 26, 9999)), errNoProgram));
}

// The same console name twice for one program: one row, one file, overwritten.
TEST_F(ProgramRequestsTest, UploadReplacesTheSamePrompt) {
    const int32_t code = addProgram(QStringLiteral("Подсказки"));
    // A Windows path with Cyrillic letters is the console's name for the file; the server picks
    // its own name for it.
    const QString name = QStringLiteral("C:\\Звуки\\привет.wav");
    const QByteArray first = msg::promptFile(20, '\x80');  // small: the message is padded
    ASSERT_TRUE(hasCode(ask(msg::upload(code, name, first)), 134));
    QStringList files = bankFiles();
    ASSERT_EQ(files.size(), 1);
    // The stored name is Audio_File_ with ten upper-case hex digits, keeping the .wav extension
    // and nothing of the console's path or name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Audio_File_[0-9A-F]{10}\\.wav$"))
                    .match(files[0])
                    .hasMatch())
        << files[0].toStdString();
    QFile f(QDir(bank_).filePath(files[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);  // without the message's padding
    f.close();

    // A larger second file under the same console name replaces the first: the folder listing is
    // unchanged and the same path now holds the new bytes.
    const QByteArray second = msg::promptFile(6000, '\x7f');
    ASSERT_TRUE(hasCode(ask(msg::upload(code, name, second)), 134));
    EXPECT_EQ(bankFiles(), files);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), second);
    f.close();
    const auto rows =
        column(QStringLiteral("select NameInServer from AudioFiles where IDPrg=%1").arg(code),
               "NameInServer");
    // Exactly one AudioFiles row exists for the program, and it names the file that is on disk.
    EXPECT_EQ(rows, QList<QByteArray>{files[0].toUtf8()});

    // No program, no file and no row; a name area past Len stores nothing either.
    EXPECT_TRUE(hasCode(ask(msg::upload(9999, name, first)), errNoProgram));
    QByteArray bad = msg::upload(code, QStringLiteral("x.wav"), first);
    // The name area's length at offset 30 is set to 5000, past the end of the message, so the
    // upload is refused with nothing stored.
    wire::putI32(bad, 30, 5000);
    EXPECT_TRUE(hasCode(ask(bad), errUnknownRequest));
    EXPECT_EQ(bankFiles(), files);
    // The count covers the whole table, not only this program, so neither refused upload can have
    // added a row anywhere.
    EXPECT_EQ(column(QStringLiteral("select NameInServer from AudioFiles"), "NameInServer").size(),
              1);
}

// Console names with folders, "..", odd extensions or great length: every file
// lands as a plain file in the bank and nowhere else.
TEST_F(ProgramRequestsTest, HostileNamesStayInTheBank) {
    const int32_t code = addProgram(QStringLiteral("Чужие имена"));
    // The list covers Windows and Unix parent steps, absolute paths, an embedded newline, a bare
    // "..", an empty name, a 300-character stem and a 200-character extension.
    const QString hostile[] = {
        QStringLiteral("..\\..\\..\\evil.wav"),
        QStringLiteral("../../outside.sh"),
        QStringLiteral("/etc/passwd"),
        QStringLiteral("x.wav/../../../y"),
        QStringLiteral("x.w/../../av"),
        QStringLiteral("C:\\Windows\\system.ini"),
        QStringLiteral("name.wav\n.txt"),
        QStringLiteral(".."),
        QString(),
        QString(300, QLatin1Char('a')) + QStringLiteral(".wav"),
        QStringLiteral("a.") + QString(200, QLatin1Char('b')),
    };
    for (const QString& name : hostile) {
        // Every name is accepted with 134 rather than refused, so the check below is about where
        // each file lands.
        EXPECT_TRUE(hasCode(ask(msg::upload(code, name, msg::promptFile(300, '\x10'))), 134))
            << name.toStdString();
    }
    const QStringList files = bankFiles();
    // The eleven distinct console names give eleven separate files in the bank.
    EXPECT_EQ(files.size(), std::size(hostile));
    // Every stored name must be Audio_File_ plus ten hex digits and an extension of one to eight
    // letters or digits, so no separator, "..", or newline from a console name can remain.
    const QRegularExpression plain(QStringLiteral("^Audio_File_[0-9A-F]{10}\\.[A-Za-z0-9]{1,8}$"));
    for (const QString& f : files) {
        EXPECT_TRUE(plain.match(f).hasMatch()) << f.toStdString();
    }
    // Nothing anywhere else in the service folder but what the service keeps there.
    QDirIterator it(service_.dir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        EXPECT_FALSE(path.contains(QStringLiteral("evil")) ||
                     path.contains(QStringLiteral("outside")) ||
                     path.endsWith(QStringLiteral("passwd")) || path.endsWith(QStringLiteral("/y")))
            << path.toStdString();
    }
    // The ".sh" extension of "../../outside.sh" is kept on exactly one file in the bank, while its
    // path steps are dropped.
    EXPECT_EQ(files.filter(QRegularExpression(QStringLiteral("\\.sh$"))).size(), 1);
}

// Deleting a program removes its rows, then its files; prompts of other programs stay.
TEST_F(ProgramRequestsTest, DeletingAProgramRemovesItsPrompts) {
    const int32_t doomed = addProgram(QStringLiteral("Удаляемая"));
    const int32_t kept = addProgram(QStringLiteral("Остающаяся"));
    // Three prompts go to the program that will be deleted and one to the kept program, giving the
    // four files checked below.
    for (const char* name : {"one.wav", "two.wav", "three.wav"}) {
        ASSERT_TRUE(hasCode(
            ask(msg::upload(doomed, QString::fromLatin1(name), msg::promptFile(400, 1))), 134));
    }
    ASSERT_TRUE(
        hasCode(ask(msg::upload(kept, QStringLiteral("one.wav"), msg::promptFile(400, 2))), 134));
    ASSERT_EQ(bankFiles().size(), 4);
    const QByteArray keptName =
        column(QStringLiteral("select NameInServer from AudioFiles where IDPrg=%1").arg(kept),
               "NameInServer")[0];

    // A row that names a file outside the bank is dropped, and that file left alone.
    QFile outside(QDir(service_.dir()).filePath(QStringLiteral("precious.txt")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    sql(QStringLiteral("insert into AudioFiles (NameInServer, NameInClient, IDPrg) values "
                       "('../precious.txt', 'x', %1)")
            .arg(doomed));

    ASSERT_TRUE(hasCode(ask(msg::withI32(rqDeletePrg, 26, doomed)), 127));
    // Only the kept program's file remains in the bank, the outside file still exists, and no
    // AudioFiles row for the deleted program is left.
    EXPECT_EQ(bankFiles(), QStringList{QString::fromUtf8(keptName)});
    EXPECT_TRUE(outside.exists());
    EXPECT_TRUE(
        column(QStringLiteral("select * from AudioFiles where IDPrg=%1").arg(doomed), "IDPrg")
            .isEmpty());
}

// A prompt that cannot be written gets -35 and leaves no row behind.
TEST_F(ProgramRequestsTest, FailedUploadLeavesNoRow) {
    const int32_t code = addProgram(QStringLiteral("Без папки"));
    // Putting a plain file where the bank folder was makes any prompt write fail.
    ASSERT_TRUE(QDir(bank_).removeRecursively());
    QFile blocker(bank_);  // a plain file where the folder was
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The failed write is answered with errQuery, and the table stays empty, so no row is left
    // naming a file that was never written.
    EXPECT_TRUE(hasCode(ask(msg::upload(code, QStringLiteral("a.wav"), msg::promptFile(100, 1))),
                        errQuery));
    EXPECT_TRUE(column(QStringLiteral("select * from AudioFiles"), "IDPrg").isEmpty());
}

// On a full disk an upload, over an earlier prompt or of a new one, is answered -35 (the
// request could not be carried out), not -22 (a fault in the console's program); the earlier
// prompt is as it was, no row names a missing file, and the run of failures is said once on
// standard error. With room again uploads are stored.
TEST_F(ProgramRequestsTest, UploadsOnAFullDiskAreRefusedAndSaid) {
    const int32_t code = addProgram(QStringLiteral("Полный диск"));
    const QString greeting = QStringLiteral("приветствие.wav");
    // 3000 bytes fit under the 4096 limit applied later, so this first prompt is stored before the
    // disk is treated as full.
    const QByteArray earlier = msg::promptFile(3000, '\x20');
    ASSERT_TRUE(hasCode(ask(msg::upload(code, greeting, earlier)), 134));
    const QStringList files = bankFiles();
    ASSERT_EQ(files.size(), 1);
    StandardErrorCapture captured;
    {
        // Both uploads inside this block are larger than 4096 bytes (11,070 and 9,000), so each
        // write hits the size limit.
        FileSizeLimit full(4096);
        EXPECT_TRUE(
            hasCode(ask(msg::upload(code, greeting, msg::promptFile(11070, '\x30'))), errQuery));
        EXPECT_TRUE(
            hasCode(ask(msg::upload(code, QStringLiteral("новая.wav"), msg::promptFile(9000, 1))),
                    errQuery));
    }
    // Only lines containing "the prompt" are counted; two failed uploads must give exactly one
    // such line.
    const QStringList said = captured.text().split('\n').filter("the prompt");
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    // The single line names the existing prompt's path, which is the first failure, followed by
    // the text for EFBIG.
    EXPECT_TRUE(said[0].startsWith("secretaryd: cannot write the prompt " +
                                   QDir(bank_).filePath(files[0]) + ": " + qt_error_string(EFBIG)))
        << said[0].toStdString();
    EXPECT_EQ(bankFiles(), files);
    QFile f(QDir(bank_).filePath(files[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The earlier 3000 bytes must still be in the file after the failed overwrite.
    EXPECT_EQ(f.readAll(), earlier);
    EXPECT_EQ(column(QStringLiteral("select NameInServer from AudioFiles"), "NameInServer").size(),
              1);

    // After the block the same 9000-byte upload that failed inside it is stored, adding a second
    // file to the bank.
    EXPECT_TRUE(hasCode(
        ask(msg::upload(code, QStringLiteral("новая.wav"), msg::promptFile(9000, 1))), 134));
    EXPECT_EQ(bankFiles().size(), 2);
}
