// The stores against a real database file: typed records in and out, a failed read
// told apart from an empty one, the batch of event rows, and reader connections of
// their own that read while the service's connection writes.

#include <QThread>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "db/db_test_fixture.h"
#include "db/reader_stores.h"

namespace {

class StoresTest : public LocalDbTest {
protected:
    // Adds a channel, then finds its code by the hard name among all keys; 0 means it was not
    // found, which the EXPECT has then already reported.
    int32_t addChannel(const QString& hardName) {
        EXPECT_TRUE(stores_.channels.add(QStringLiteral("Velmor"), hardName, hardName + "!"));
        for (const ChannelKey& k : stores_.channels.keys().value) {
            if (k.hardName == hardName) {
                return k.code;
            }
        }
        return 0;
    }

    // A fixed time and message code 7; only channel, text and type differ between rows.
    static EventRow row(int32_t channel, const QString& msg, int32_t type = 1) {
        EventRow r;
        r.dateTime = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
        r.msgType = type;
        r.msgCode = 7;
        r.channelCode = channel;
        r.msg = msg;
        return r;
    }

    using Work = std::function<void(Stores&)>;

    // Runs each work at the same time, each with reader stores of their own on a
    // thread of its own, and waits for all of them.
    void onReaders(const std::vector<std::pair<QString, Work>>& works) {
        // Every thread is started before any is waited on, so the works overlap.
        std::vector<std::unique_ptr<QThread>> threads;
        for (const auto& [name, work] : works) {
            // The name and the work are copied into the thread's function so they live as long as
            // it runs.
            threads.emplace_back(QThread::create([this, name = name, work = work] {
                // The reader stores are made inside the thread, since each thread has connections
                // of its own.
                ReaderStores reader(db_, name);
                work(reader);
            }));
            threads.back()->start();
        }
        for (auto& t : threads) {
            // Each thread is waited on before its QThread is destroyed.
            t->wait();
        }
    }
    void onReader(const QString& name, const Work& work) { onReaders({{name, work}}); }
};

TEST_F(StoresTest, UsersAndRolesGoInAndComeOutAsRecords) {
    // The login is looked up in capitals; the record carries no password, only its hash.
    const auto superuser = stores_.users.findActive(QStringLiteral("TULPO"));
    ASSERT_TRUE(superuser.ok);
    ASSERT_TRUE(superuser.value);
    EXPECT_EQ(superuser.value->rec.roleName, QStringLiteral("Все права"));
    EXPECT_TRUE(superuser.value->rec.password.isEmpty());
    EXPECT_FALSE(superuser.value->passwordHash.isEmpty());

    ASSERT_TRUE(stores_.users.addRole(QStringLiteral("Операторы")));
    // A role added as "Операторы" is found by its capitalized name, so the role lookup ignores
    // case.
    const auto role = stores_.users.findRole(QStringLiteral("ОПЕРАТОРЫ"));
    ASSERT_TRUE(role.ok && role.value);
    UserWrite w;
    w.rec.login = QStringLiteral("IVANOV");
    w.rec.surname = QStringLiteral("Иванов");
    w.rec.roleCode = role.value->code;
    w.rec.active = true;
    w.passwordHash = QStringLiteral("hash");
    w.mailNo = QStringLiteral("123");
    ASSERT_TRUE(stores_.users.insertUser(w));

    const auto list = stores_.users.userList();
    ASSERT_TRUE(list.ok);
    // The list holds the existing user and the new one, the new one second.
    ASSERT_EQ(list.value.size(), 2u);
    EXPECT_EQ(list.value[1].login, QStringLiteral("IVANOV"));
    EXPECT_EQ(list.value[1].roleName, QStringLiteral("Операторы"));
    EXPECT_EQ(list.value[1].roleCode, 0);  // the list reply carries no role codes
    // A mail number counts as taken when the login given is not its owner's and as free when it
    // is.
    EXPECT_TRUE(stores_.users.mailNoTakenByOther("123", "TULPO").value);
    EXPECT_FALSE(stores_.users.mailNoTakenByOther("123", "IVANOV").value);
    EXPECT_TRUE(stores_.users.roleHasUsers(QStringLiteral("операторы")).value);

    // A role's rights are replaced whole: a failing insert leaves the old ones.
    ASSERT_TRUE(stores_.users.replaceRoleRights(role.value->code, {3, 12}));
    EXPECT_EQ(stores_.users.rightCodes(role.value->code).value, (std::vector<int>{3, 12}));
    // The trigger aborts any insert of right 9, so the replace with {4, 9} fails part way and the
    // old {3, 12} must still be there.
    ASSERT_TRUE(
        run("create trigger no_right_9 before insert on rolelinkrights when "
            "new.coderight = 9 begin select raise(abort, 'no'); end",
            false));
    EXPECT_FALSE(stores_.users.replaceRoleRights(role.value->code, {4, 9}));
    EXPECT_EQ(stores_.users.rightCodes(role.value->code).value, (std::vector<int>{3, 12}));
}

TEST_F(StoresTest, AFailedReadIsNotAnEmptyOne) {
    // A read on an existing but empty table is ok; after the table is dropped the same read is not
    // ok and its value is empty, so only `ok` tells a failure from no rows.
    EXPECT_TRUE(stores_.voiceMail.list(std::nullopt).ok);
    EXPECT_FALSE(stores_.users.findByLogin(QStringLiteral("NOBODY")).value);
    ASSERT_TRUE(run("drop table voicemail", false));
    const auto list = stores_.voiceMail.list(std::nullopt);
    EXPECT_FALSE(list.ok);
    EXPECT_TRUE(list.value.empty());
    EXPECT_FALSE(stores_.users.hasVoiceMail(QStringLiteral("TULPO")).ok);
    // The failed read is written to the log under "TMyQuery.Open".
    EXPECT_TRUE(log().contains("TMyQuery.Open"));
}

TEST_F(StoresTest, ProgramsKeepTheirBlobsAndPrompts) {
    TPrgRec p;
    p.name = QStringLiteral("Приветствие");
    p.waitMessage = 100;
    ASSERT_TRUE(stores_.programs.insert(ProgramKind::Program, p));
    const auto list = stores_.programs.programList();
    ASSERT_TRUE(list.ok);
    ASSERT_EQ(list.value.size(), 1u);
    const int32_t code = list.value[0].code;
    // A new program has the blob present but empty; the next code, with no program, gives none at
    // all.
    EXPECT_EQ(stores_.programs.blob(ProgramKind::Program, ProgramBlob::Commands, code).value,
              std::optional<QByteArray>(QByteArray()));
    EXPECT_FALSE(stores_.programs.blob(ProgramKind::Program, ProgramBlob::Links, code + 1).value);
    // The length 3 keeps the zero byte in the middle; the blob must come back byte for byte.
    const QByteArray tree("\x01\x00\x02", 3);
    ASSERT_TRUE(stores_.programs.saveBlob(ProgramKind::Program, ProgramBlob::Tree, code, tree));
    EXPECT_EQ(stores_.programs.blob(ProgramKind::Program, ProgramBlob::Tree, code).value, tree);

    ASSERT_TRUE(stores_.programs.addPrompt("Audio_File_1.wav", "hello.wav", code));
    EXPECT_EQ(stores_.programs.promptServerName(code, "hello.wav").value,
              std::optional<QString>("Audio_File_1.wav"));
    EXPECT_EQ(stores_.programs.promptFiles(code).value, std::vector<QString>{"Audio_File_1.wav"});
    // Deleting the program takes its prompt files with it.
    ASSERT_TRUE(stores_.programs.deleteProgram(code));
    EXPECT_TRUE(stores_.programs.promptFiles(code).value.empty());
    EXPECT_FALSE(stores_.programs.exists(ProgramKind::Program, code).value);
}

TEST_F(StoresTest, EventsOfABatchAreSeenByReadersOnlyOnceCommitted) {
    const int32_t a = addChannel(QStringLiteral("CH1"));
    const int32_t b = addChannel(QStringLiteral("CH2"));
    {
        // The batch is scoped, so the readers below run while its rows are uncommitted.
        EventBatch batch(stores_.events);
        ASSERT_TRUE(batch.add(row(a, QStringLiteral("первое"))));
        ASSERT_TRUE(batch.add(row(b, QStringLiteral("второе"), 3)));
        // Two readers, each on a connection of its own, read at the same time while the
        // rows are not committed.
        onReaders({{QStringLiteral("reader1"),
                    [](Stores& s) {
                        // Neither reader sees any uncommitted row, yet each read still succeeds.
                        const auto rows = s.events.eventLog({});
                        EXPECT_TRUE(rows.ok);
                        EXPECT_TRUE(rows.value.empty());
                    }},
                   {QStringLiteral("reader2"), [](Stores& s) {
                        const auto report = s.events.channelsForReport({0, 50000, 31, {}});
                        EXPECT_TRUE(report.ok);
                        EXPECT_TRUE(report.value.empty());
                    }}});
        // A row that fails is reported; those before it stay in the batch.
        ASSERT_TRUE(
            run("create trigger refused before insert on eventlog when new.msg = 'плохо' "
                "begin select raise(abort, 'refused'); end",
                false));
        // The refused row makes add return false, but commit still succeeds with the two earlier
        // rows.
        EXPECT_FALSE(batch.add(row(a, QStringLiteral("плохо"))));
        EXPECT_TRUE(batch.commit());
    }
    onReader(QStringLiteral("reader1"), [&](Stores& s) {
        EventLogFilter f;
        // Filtering on the second channel's hard name leaves only its row, with type 3 and the
        // hard name joined in.
        f.channelNames = {QStringLiteral("CH2")};
        const auto rows = s.events.eventLog(f);
        ASSERT_TRUE(rows.ok);
        ASSERT_EQ(rows.value.size(), 1u);
        EXPECT_EQ(rows.value[0].msg, QStringLiteral("второе"));
        EXPECT_EQ(rows.value[0].channelHardName, QStringLiteral("CH2"));
        EXPECT_EQ(rows.value[0].msgType, 3);
        // Unfiltered, the log holds the two committed rows and not the refused one.
        EXPECT_EQ(s.events.eventLog({}).value.size(), 2u);
    });
}

TEST_F(StoresTest, ReadersNeverWrite) {
    onReader(QStringLiteral("reader1"), [](Stores& s) {
        // The reader connection refuses a write while reads on it still work.
        EXPECT_FALSE(s.users.addRole(QStringLiteral("Чужая")));
        EXPECT_TRUE(s.users.roleList().ok);
    });
    // The main connection does not find the role either, so the refused write left nothing behind.
    EXPECT_FALSE(stores_.users.findRole(QStringLiteral("Чужая")).value);
}

}  // namespace
