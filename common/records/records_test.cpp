/*
 * Checks the user and role-right records byte by byte: each writer places fields at fixed offsets,
 * growing the buffer with zeros and cutting long texts to their field, and each reader gives back
 * an equal record, reading fields past a short buffer as empty or zero.
 */
#include <gtest/gtest.h>

#include "records/role_rights.h"
#include "records/user_rec.h"
#include "wire/byte_io.h"

namespace {

// Every field is set, so a round trip that drops or moves any field breaks the equality check.
TUserRec sampleUser() {
    TUserRec u;
    u.code = 7;
    u.login = QStringLiteral("ИВАНОВ");
    u.roleName = QStringLiteral("Все права");
    u.roleCode = 3;
    u.password = QStringLiteral("123");
    u.surname = QStringLiteral("Иванов");
    u.firstName = QStringLiteral("Иван");
    u.patronymic = QStringLiteral("Иванович");
    u.notice = QStringLiteral("дежурный");
    u.active = true;
    u.maxLength = 0.25;
    u.mailNo = QStringLiteral("12345");
    u.mailPassword = QStringLiteral("4321");
    return u;
}

}  // namespace

// In a message the user record starts at 26: the console finds every field at the
// offsets it was built for.
TEST(UserRec, FieldsSitAtTheirMessageOffsets) {
    // The 26 bytes before the record plus its 251 bytes make 277, so the write fills the message
    // exactly and must not grow it.
    QByteArray m(277, '\0');
    writeUserRec(m, 26, sampleUser());
    ASSERT_EQ(m.size(), 277);
    EXPECT_EQ(wire::getI32(m, 26), 7);
    // The login starts at 26 + 4 = 30, the role name at 51, the role code at 72, the password at
    // 76, the surname at 97, active at 241, the double at 242, the mail number at 250 and the mail
    // password at 256.
    EXPECT_EQ(static_cast<uint8_t>(m[30]), 0xC8);  // "И" in Windows-1251
    EXPECT_EQ(m[36], '\0');                        // six characters, then the NUL
    EXPECT_EQ(static_cast<uint8_t>(m[51]), 0xC2);  // "В"
    EXPECT_EQ(wire::getI32(m, 72), 3);
    EXPECT_EQ(m.mid(76, 4), QByteArray("123\0", 4));
    EXPECT_EQ(static_cast<uint8_t>(m[97]), 0xC8);
    EXPECT_EQ(m[241], 1);
    EXPECT_EQ(wire::getF64(m, 242), 0.25);
    EXPECT_EQ(m.mid(250, 6), QByteArray("12345\0", 6));
    EXPECT_EQ(m.mid(256, 5), QByteArray("4321\0", 5));
    EXPECT_EQ(readUserRec(m, 26), sampleUser());
}

// An empty buffer grows to exactly kSize. The first 30 bytes still cover the login (bytes 4 to 24)
// but neither the mail number at 224 nor the flag at 215, so those read as empty and false.
TEST(UserRec, LongTextsAreCutToTheirFieldAndShortBuffersReadAsEmpty) {
    TUserRec u;
    u.login = QString(30, QLatin1Char('L'));
    u.mailNo = QStringLiteral("1234567");
    QByteArray m;
    writeUserRec(m, 0, u);
    EXPECT_EQ(m.size(), userrec::kSize);
    const TUserRec back = readUserRec(m, 0);
    EXPECT_EQ(back.login, QString(20, QLatin1Char('L')));
    EXPECT_EQ(back.mailNo, QStringLiteral("12345"));

    const TUserRec cut = readUserRec(m.left(30), 0);
    EXPECT_EQ(cut.login, QString(20, QLatin1Char('L')));
    EXPECT_TRUE(cut.mailNo.isEmpty());
    EXPECT_FALSE(cut.active);
}

TEST(RoleRightRecords, OffsetsAndRoundTrip) {
    QByteArray b;
    writeRoleRec(b, 0, {0, QStringLiteral("Операторы"), 9});
    ASSERT_EQ(b.size(), 26);
    EXPECT_EQ(static_cast<uint8_t>(b[1]), 0xCE);  // "О"
    EXPECT_EQ(wire::getI32(b, 22), 9);
    EXPECT_EQ(readRoleRec(b, 0), (TRoleRec{0, QStringLiteral("Операторы"), 9}));

    const TRightRec right{1, 16, QStringLiteral("Права: изменение")};
    b.clear();
    writeRightRec(b, 0, right);
    ASSERT_EQ(b.size(), 106);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(wire::getI32(b, 1), 16);
    EXPECT_EQ(readRightRec(b, 0), right);

    const TRoleRightRec rr{4, QStringLiteral("Гости"), 12, QStringLiteral("Журнал: просмотр")};
    b.clear();
    writeRoleRightRec(b, 0, rr);
    ASSERT_EQ(b.size(), 130);
    EXPECT_EQ(wire::getI32(b, 0), 4);
    EXPECT_EQ(wire::getI32(b, 25), 12);
    EXPECT_EQ(static_cast<uint8_t>(b[29]), 0xC6);  // "Ж"
    EXPECT_EQ(readRoleRightRec(b, 0), rr);
}
