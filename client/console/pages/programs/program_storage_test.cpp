// The steps of the save and load commands on a scripted catalogue: the lists asked for, the
// chooser shown with the last choice, an entry created when a save names a new one, and
// never a silent end when the chosen name cannot be found.

#include "program_storage.h"

#include <gtest/gtest.h>

#include "session_rig_test_util.h"
#include "wire/codes.h"

namespace {

// Made at static initialisation, so a core application exists before any fixture opens its rig.
const bool appMade = ensureCoreApplication();

// Only code and name are set; the other fields keep their defaults.
TPrgRec entry(int32_t code, const QString& name) {
    TPrgRec r;
    r.code = code;
    r.name = name;
    return r;
}

class ProgramStorageTest : public ::testing::Test {
protected:
    // The server answers from the fixture's own lists, so a test changes the catalogue by editing
    // them.
    void SetUp() override {
        rig.ui.recordStatus = false;
        rig.server.onRequest = [this](const QByteArray& r, QTcpSocket& peer) {
            // Add requests append an entry under the next code, its name passed through keepAs;
            // any other request is answered as a list.
            const int32_t code = packet::code(r);
            if (code == rqAddPrg || code == rqAddSubrtn) {
                // The service keeps names trimmed and cut, as its table does.
                const QString name = readPrgRec(r, 26).name.trimmed();
                (code == rqAddPrg ? programs : subroutines).push_back(entry(next++, keepAs(name)));
                peer.write(packet::make(successCode(code)));
                return;
            }
            // Any code other than the program list request gets the subroutines.
            const std::vector<TPrgRec>& list = code == rqSendPrgList ? programs : subroutines;
            QByteArray m = packet::make(successCode(code), packet::kKindRequest,
                                        packet::listLength(qsizetype(list.size()), prgrec::kSize));
            wire::putI32(m, 26, static_cast<int32_t>(list.size()));
            for (size_t i = 0; i < list.size(); ++i) {
                writePrgRec(m, 30 + qsizetype(i) * prgrec::kSize, list[i]);
            }
            peer.write(m);
        };
        ASSERT_TRUE(rig.open());
    }

    // The codes of all requests the server got, in arrival order.
    std::vector<int32_t> codes() const {
        std::vector<int32_t> out;
        for (const QByteArray& r : rig.server.requests) {
            out.push_back(packet::code(r));
        }
        return out;
    }

    // A chooser that notes how it was shown and answers with `kind` and `name`.
    ProgramStorage::Chooser answer(bool kind, const QString& name, bool ok = true) {
        // The line records the kind and name before they are changed; on a cancel they stay as
        // given and false is returned.
        return [=, this](bool save, bool tree, bool& isProgram, QString& n) {
            shown << QStringLiteral("%1 %2 %3 %4")
                         .arg(save ? "save" : "load", tree ? "tree" : "algorithm",
                              isProgram ? "programs" : "subroutines", n);
            if (ok) {
                isProgram = kind;
                n = name;
            }
            return ok;
        };
    }

    SessionRig rig;
    ProgramStorage storage{rig.session};
    std::vector<TPrgRec> programs{entry(1, QStringLiteral("Приветствие")),
                                  entry(2, QStringLiteral("Ночь"))};
    std::vector<TPrgRec> subroutines;
    // Identity by default; a test replaces it to make the service keep names otherwise than they
    // were sent.
    std::function<QString(const QString&)> keepAs = [](const QString& n) { return n; };
    // The first entry created gets code 10, as the tests expect.
    int32_t next = 10;
    QStringList shown;
};

TEST_F(ProgramStorageTest, SavingUnderAnExistingNameTakesItsEntry) {
    storage.SaveName = QStringLiteral("Ночь");
    const auto target = storage.chooseSaveTarget(false, answer(true, QStringLiteral("Ночь")));
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->isProgram);
    EXPECT_EQ(target->rec.code, 2);
    // Three list requests and no add: the exact name exists, so entry 2 is taken.
    EXPECT_EQ(codes(), (std::vector<int32_t>{rqSendPrgList, rqSendSubrtnList, rqSendPrgList}));
    EXPECT_EQ(shown, QStringList(QStringLiteral("save algorithm programs Ночь")));
}

TEST_F(ProgramStorageTest, ANewNameIsCreatedFirstEvenWhenItDiffersOnlyInCase) {
    // "ночь" differs from "Ночь" only in case, yet it is created as code 10 and the list is asked
    // for once more.
    const auto target = storage.chooseSaveTarget(true, answer(true, QStringLiteral("ночь")));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->rec.code, 10);
    EXPECT_EQ(target->rec.name, QStringLiteral("ночь"));
    EXPECT_EQ(codes(), (std::vector<int32_t>{rqSendPrgList, rqSendSubrtnList, rqSendPrgList,
                                             rqAddPrg, rqSendPrgList}));
    EXPECT_EQ(storage.SaveName, QStringLiteral("ночь"));

    // A subroutine, with its name given with blanks around it: created trimmed.
    rig.server.requests.clear();
    // The chooser starts from the last choice, programs and "ночь"; the blanks are trimmed before
    // the add.
    const auto sub = storage.chooseSaveTarget(false, answer(false, QStringLiteral("  Меню  ")));
    ASSERT_TRUE(sub);
    EXPECT_FALSE(sub->isProgram);
    EXPECT_EQ(sub->rec.name, QStringLiteral("Меню"));
    EXPECT_EQ(codes(), (std::vector<int32_t>{rqSendPrgList, rqSendSubrtnList, rqSendSubrtnList,
                                             rqAddSubrtn, rqSendSubrtnList}));
    // The kind chosen last is kept for the next command.
    EXPECT_FALSE(storage.SaveAsProgram);
}

TEST_F(ProgramStorageTest, ANameTheServiceKeepsOtherwiseIsSaidNotToBeFound) {
    // The service keeps "НОВАЯ", so the exact lookup after the add fails and a box is shown.
    keepAs = [](const QString& n) { return n.toUpper(); };
    EXPECT_FALSE(storage.chooseSaveTarget(false, answer(true, QStringLiteral("новая"))));
    EXPECT_EQ(rig.ui.events,
              QStringList(QStringLiteral("box 16: Программа/подпрограмма не найдена!")));
}

TEST_F(ProgramStorageTest, TheLastNameIsOfferedUnlessItsListIsEmpty) {
    storage.SaveName = QStringLiteral("Ночь");
    storage.SaveAsProgram = false;  // no subroutine yet: the name is forgotten
    // The chooser sees an empty name and cancels, so there is no target.
    EXPECT_FALSE(storage.chooseLoadTarget(false, answer(true, {}, false)));
    storage.SaveAsProgram = true;
    storage.SaveName = QStringLiteral("Ночь");
    const auto target = storage.chooseLoadTarget(false, answer(true, QStringLiteral("Ночь")));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->rec.code, 2);
    EXPECT_EQ(shown, QStringList({QStringLiteral("load algorithm subroutines "),
                                  QStringLiteral("load algorithm programs Ночь")}));

    // A name that went away meanwhile.
    rig.ui.events.clear();
    // Removes "Ночь", the last entry, so the name is gone from the next list.
    programs.pop_back();
    EXPECT_FALSE(storage.chooseLoadTarget(false, answer(true, QStringLiteral("Ночь"))));
    EXPECT_EQ(rig.ui.events,
              QStringList(QStringLiteral("box 16: Программа/подпрограмма не найдена!")));
}

TEST_F(ProgramStorageTest, AFailedListOrACancelEndsTheCommand) {
    // Every request is refused with a rights error.
    rig.server.onRequest = [](const QByteArray&, QTcpSocket& peer) {
        peer.write(packet::makeError(errNoRights));
    };
    // The first list fails, so the chooser is never shown and no other request is sent.
    EXPECT_FALSE(storage.chooseSaveTarget(false, answer(true, QStringLiteral("x"))));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(codes(), (std::vector<int32_t>{rqSendPrgList}));
    // Cleared before its request, the list stays empty.
    EXPECT_TRUE(storage.PrgArray.empty());
}

}  // namespace
