/*
 * Checks that serverreply builds requests with the right header and fields, and that its readers
 * refuse short replies, replies whose Len claims too much, and lying counts. It also checks
 * servererrors' texts, including the fallback for unknown codes and fixed notice fields that have
 * no NUL. Messages are built with the packet, wire and fixedtext helpers.
 */
#include "server_reply.h"

#include <gtest/gtest.h>

#include "server_errors.h"
#include "text/cp1251.h"
#include "text/fixed_text.h"
#include "wire/byte_io.h"
#include "wire/codes.h"

namespace {

TEST(Replies, LoginRequestCarriesLoginAndPasswordCutTo20) {
    const QByteArray m =
        serverreply::loginRequest(QString(25, QLatin1Char('L')), QStringLiteral("пароль"));
    // The request has the fixed size of 277 bytes, with Len equal to it; kind 1 and code 1 mark
    // request 1.
    EXPECT_EQ(m.size(), 277);
    EXPECT_EQ(packet::len(m), 277);
    EXPECT_EQ(packet::kind(m), 1);
    EXPECT_EQ(packet::code(m), 1);
    // 25 L's are cut to 20 and followed by a NUL. The six-letter password becomes six cp1251 bytes
    // and a NUL.
    EXPECT_EQ(m.mid(30, 21), QByteArray(20, 'L') + '\0');
    EXPECT_EQ(m.mid(76, 7), cp1251::encode(QStringLiteral("пароль")) + '\0');
}

QByteArray loginReply() {
    QByteArray m = packet::make(successCode(rqAuthorize));
    TUserRec u;
    u.login = QStringLiteral("TULPO");
    u.roleName = QStringLiteral("Все права");
    u.roleCode = 7;
    writeUserRec(m, packet::kOffBody, u);
    packet::Rights r{};
    // Only rights 1 and 11 are set; the others stay 0.
    r[1] = r[11] = 1;
    packet::setRights(m, r);
    return m;
}

TEST(Replies, LoginReplyGivesUserAndRights) {
    const auto r = serverreply::readLogin(loginReply());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->user.login, QStringLiteral("TULPO"));
    EXPECT_EQ(r->user.roleName, QStringLiteral("Все права"));
    EXPECT_EQ(r->user.roleCode, 7);
    EXPECT_EQ(r->rights[1], 1);
    EXPECT_EQ(r->rights[2], 0);
    EXPECT_EQ(r->rights[11], 1);
}

TEST(Replies, LoginReplyThatIsShortOrNotASuccessIsRefused) {
    QByteArray shortReply = loginReply();
    // With Len set to 200 the message is whole, but it is shorter than the body offset plus a user
    // record, so it is refused.
    shortReply.truncate(200);
    wire::putI32(shortReply, 0, 200);
    EXPECT_FALSE(serverreply::readLogin(shortReply));
    QByteArray longerThanItIs = loginReply();
    // Len 400 claims more bytes than the 277 present, so wholeMessage fails.
    wire::putI32(longerThanItIs, 0, 400);
    EXPECT_FALSE(serverreply::readLogin(longerThanItIs));
    // A kind-0 error reply classifies as Error and is refused.
    EXPECT_FALSE(serverreply::readLogin(packet::makeError(errBadPassword)));
}

// The claimed count goes at 26 and the text at 30; the two need not agree, so lying counts can be
// built.
QByteArray versionReply(int32_t claimed, const QByteArray& text, qsizetype size = 277) {
    QByteArray m = packet::make(successCode(rqSendServerVer), packet::kKindRequest, size);
    wire::putI32(m, 26, claimed);
    m.replace(30, text.size(), text);
    return m;
}

TEST(Replies, VersionReplyLengthIsCheckedAgainstTheMessage) {
    EXPECT_EQ(serverreply::readVersion(versionReply(7, "1.0.0.0")), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(serverreply::readVersion(versionReply(0, "")), QString());
    // 277 - 30 = 247 is the most the reply holds, and 248 runs one byte past the end.
    EXPECT_EQ(serverreply::readVersion(versionReply(247, "x"))->size(), 247) << "up to the end";
    EXPECT_FALSE(serverreply::readVersion(versionReply(248, "x")));
    EXPECT_FALSE(serverreply::readVersion(versionReply(-1, "x")));
    // 2000000000 lies far past the message and is refused rather than read.
    EXPECT_FALSE(serverreply::readVersion(versionReply(2000000000, "x")));
}

TEST(Replies, ListCountMustFitItsItems) {
    // The message has room for exactly two 251-byte items after the 30-byte start.
    QByteArray m = packet::make(successCode(rqSendUserList), packet::kKindRequest, 30 + 2 * 251);
    wire::putI32(m, 26, 2);
    EXPECT_EQ(serverreply::listCount(m, 251), 2);
    wire::putI32(m, 26, 3);
    EXPECT_FALSE(serverreply::listCount(m, 251));
    wire::putI32(m, 26, -1);
    EXPECT_FALSE(serverreply::listCount(m, 251));
    // 0x7fffffff is refused because the room is divided by the item size.
    wire::putI32(m, 26, 0x7fffffff);
    EXPECT_FALSE(serverreply::listCount(m, 251));
}

TEST(Replies, Classify) {
    // 152 is 52 + 100, so the first reply is Success. 101 answers another request, so it is
    // Unconfirmed. makeError gives kind 0, which is Error.
    EXPECT_EQ(serverreply::classify(packet::make(152), rqSendServerVer),
              serverreply::Outcome::Success);
    EXPECT_EQ(serverreply::classify(packet::make(101), rqSendServerVer),
              serverreply::Outcome::Unconfirmed);
    EXPECT_EQ(serverreply::classify(packet::makeError(-4), rqSendServerVer),
              serverreply::Outcome::Error);
}

TEST(ServerErrors, Texts) {
    struct Case {
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {-1, "Неверное имя пользователя."},
        {-17, "На роль назначены права.\rУдаление невозможно."},
        {-18, "Пользователь связан с таб. \"Голосовые сообщения\""},
        {-28, "Вышло время ожидания ответа сервера."},
        {-39, "Сервер отключился."},
        {-41, "Нельзя удалить пользователя \"TULPO\"."},
        {-43, "Нельзя изменять роль \"Все права\"."},
        {-47, "Программа не содержит скомпилированного алгоритма"},
        {0, "Неизвестная ошибка #0"},
        {-44, "Неизвестная ошибка #-44"},
        {-45, "Неизвестная ошибка #-45"},
        {-46, "Неизвестная ошибка #-46"},
        {-48, "Неизвестная ошибка #-48"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(servererrors::text(c.code), QString::fromUtf8(c.text)) << c.code;
    }
    // Every code from -1 to -47 gets a non-empty text, -44 to -46 through the fallback.
    for (int32_t code = -1; code >= -47; --code) {
        EXPECT_FALSE(servererrors::text(code).isEmpty());
    }
    EXPECT_EQ(servererrors::unconfirmedText(113),
              QStringLiteral("Не пришло подтверждение с сервера #113"));
}

TEST(ServerErrors, ChannelErrorNoticeText) {
    QByteArray n = packet::makeError(ntfChannelError);
    // Each text is written one byte short of its field (100 of 101 and 36 of 37), which leaves
    // room for the NUL.
    fixedtext::write(n, 26, 100, QStringLiteral("Деление на ноль"));
    fixedtext::write(n, 127, 36, QStringLiteral("Линия 1"));
    EXPECT_EQ(
        servererrors::channelErrorText(n),
        QStringLiteral("Ошибка выполнения алгоритма на канале \"Линия 1\":\rДеление на ноль"));
    // Fields without a NUL stop at their size, not at the end of the message.
    QByteArray full = packet::makeError(ntfChannelError);
    // Both fields are filled completely with no terminator, so the message field must stop at its
    // 101 bytes and not run into the channel's bytes.
    full.replace(26, 101, QByteArray(101, 'm'));
    full.replace(127, 37, QByteArray(37, 'c'));
    EXPECT_EQ(servererrors::channelErrorText(full),
              QStringLiteral("Ошибка выполнения алгоритма на канале \"") + QString(37, 'c') +
                  QStringLiteral("\":\r") + QString(101, 'm'));
}

}  // namespace
