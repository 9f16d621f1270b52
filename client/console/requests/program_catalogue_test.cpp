// The catalogue's create, change and delete requests on a scripted service: each sends its
// code with the record or the code at 26, and takes only its own success reply.

#include "program_catalogue.h"

#include <gtest/gtest.h>

#include <functional>

#include "session_rig_test_util.h"
#include "wire/codes.h"

namespace {

const bool appMade = ensureCoreApplication();

TEST(ProgramCatalogueTest, EachRequestCarriesItsBodyAndTakesOnlyItsOwnReply) {
    SessionRig rig;
    rig.ui.recordStatus = false;
    QByteArray answer;
    // Every request is answered with whatever `answer` holds at that moment.
    rig.server.onRequest = [&](const QByteArray&, QTcpSocket& peer) { peer.write(answer); };
    ASSERT_TRUE(rig.open());

    // The edited record sets a code, a notice and the exclusive flag, so a change request is
    // checked with more than default fields.
    TPrgRec edited = newProgramRec(QStringLiteral("Ночной режим"));
    edited.code = 12;
    edited.notice = QStringLiteral("после 20:00");
    edited.isExclusive = true;
    TPrgRec subroutine;
    // The expected subroutine record is the 35-character name cut to the catalogue limit, matching
    // what CreateSubroutine does to its argument.
    subroutine.name = QString(35, QLatin1Char('s')).left(prgrec::kNameChars);

    struct Case {
        const char* what;
        std::function<bool(ConsoleSession&)> send;
        int32_t code;
        std::function<void(const QByteArray&)> body;
    };
    const std::vector<Case> cases = {
        {"create a program",
         [](ConsoleSession& s) { return CreateProgram(s, QString(40, QLatin1Char('p'))); },
         rqAddPrg,
         [](const QByteArray& m) {
             // Forty 'p's must arrive as thirty; the remaining checks pin the starting options a
             // new program carries.
             TPrgRec expected = newProgramRec(QString(30, QLatin1Char('p')));
             EXPECT_EQ(readPrgRec(m, 26), expected);
             EXPECT_TRUE(expected.outputOn && expected.dtmfDetectOn && expected.dialTone);
             EXPECT_EQ(expected.waitMessage, 100);
             EXPECT_EQ(expected.playOverlap, 500);
         }},
        {"create a subroutine",
         [](ConsoleSession& s) { return CreateSubroutine(s, QString(35, QLatin1Char('s'))); },
         rqAddSubrtn, [&](const QByteArray& m) { EXPECT_EQ(readPrgRec(m, 26), subroutine); }},
        {"change a program", [&](ConsoleSession& s) { return ChangeProgram(s, edited); },
         rqChangePrg, [&](const QByteArray& m) { EXPECT_EQ(readPrgRec(m, 26), edited); }},
        {"change a subroutine", [&](ConsoleSession& s) { return ChangeSubroutine(s, edited); },
         rqChangeSubrtn, [&](const QByteArray& m) { EXPECT_EQ(readPrgRec(m, 26), edited); }},
        {"delete a program", [](ConsoleSession& s) { return DeleteProgram(s, 77); }, rqDeletePrg,
         [](const QByteArray& m) { EXPECT_EQ(wire::getI32(m, 26), 77); }},
        {"delete a subroutine", [](ConsoleSession& s) { return DeleteSubroutine(s, 78); },
         rqDeleteSubrtn, [](const QByteArray& m) { EXPECT_EQ(wire::getI32(m, 26), 78); }},
    };
    for (const Case& c : cases) {
        // Each request is run twice: once with its own success code, which must give true, and
        // once with the program list's success code (107), which must give false and a box naming
        // 107.
        for (const int32_t reply : {successCode(c.code), successCode(rqSendPrgList)}) {
            rig.ui.events.clear();
            rig.server.requests.clear();
            answer = packet::make(reply);
            EXPECT_EQ(c.send(rig.session), reply == successCode(c.code)) << c.what;
            ASSERT_EQ(rig.server.requests.size(), 1u) << c.what;
            const QByteArray& sent = rig.server.requests[0];
            EXPECT_EQ(packet::code(sent), c.code) << c.what;
            // Records and codes fit in the fixed message, so every request is exactly that size.
            EXPECT_EQ(sent.size(), packet::kFixedSize) << c.what;
            c.body(sent);
            if (reply != successCode(c.code)) {
                EXPECT_EQ(
                    rig.ui.events,
                    QStringList(QStringLiteral("box 16: Не пришло подтверждение с сервера #107")))
                    << c.what;
            }
        }
    }

    // A refusal shows the service's reason: a program on a channel cannot go.
    rig.ui.events.clear();
    // Only the box prefix is checked; the reason text comes from the standard error handling.
    answer = packet::makeError(errProgramOnChannel);
    EXPECT_FALSE(DeleteProgram(rig.session, 5));
    ASSERT_EQ(rig.ui.events.size(), 1);
    EXPECT_TRUE(rig.ui.events[0].startsWith(QStringLiteral("box 16: ")))
        << rig.ui.events[0].toStdString();
}

}  // namespace
