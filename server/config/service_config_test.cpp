#include "config/service_config.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(ServiceConfig, TypedValuesMissingAndWrongTyped) {
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("SecretaryVelmor.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "[General]\nMS_SQL=1\nTCP_IP_PORT=21234\nFlashTime=abc\nPhoneHandsetOn=maybe\n"
            "ADO_Login=sa\nWin_NT_Authorize=2\n");
    }
    ServiceConfig c(dir.path());
    EXPECT_EQ(c.readBool("MS_SQL"), true);
    EXPECT_EQ(c.readInt("TCP_IP_PORT"), 21234);
    EXPECT_EQ(c.readInt("FlashTime"), std::nullopt);        // text where a number belongs
    EXPECT_EQ(c.readBool("PhoneHandsetOn"), std::nullopt);  // neither 0/1 nor true/false
    EXPECT_EQ(c.readBool("Win_NT_Authorize"), std::nullopt);
    EXPECT_EQ(c.readString("ADO_Login"), QString("sa"));
    EXPECT_EQ(c.readInt("Nothing"), std::nullopt);
}

TEST(ServiceConfig, WritesReadBack) {
    QTemporaryDir dir;
    ServiceConfig c(dir.path());
    EXPECT_FALSE(c.exists());
    EXPECT_TRUE(c.writeBool("MS_SQL", false));
    EXPECT_TRUE(c.writeInt("TCP_IP_PORT", 4000));
    EXPECT_TRUE(c.writeString("ADO_Server_SQL_Name", "db;x"));
    EXPECT_EQ(c.readBool("MS_SQL"), false);
    EXPECT_EQ(c.readInt("TCP_IP_PORT"), 4000);
    EXPECT_EQ(c.readString("ADO_Server_SQL_Name"), QString("db;x"));
}

TEST(ServiceConfig, DefaultsHoldEveryValueAndLeaveAnExistingFileAlone) {
    QTemporaryDir dir;
    ServiceConfig c(dir.path());
    ASSERT_TRUE(c.writeDefaults());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_TRUE(QFile::permissions(c.filePath()).testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(QFile::permissions(c.filePath()) & others);
    // Each value the service and its settings requests read, with the type they read.
    EXPECT_EQ(c.readBool("MS_SQL"), false);
    EXPECT_EQ(c.readInt("TCP_IP_PORT"), 21234);
    EXPECT_EQ(c.readBool("PhoneHandsetOn"), false);
    EXPECT_EQ(c.readInt("FlashTime"), 100);
    EXPECT_EQ(c.readBool("Win_NT_Authorize"), false);
    EXPECT_EQ(c.readInt("ADO_Connect_TimeOut"), 15000);
    for (const char* text :
         {"ADO_Server_SQL_Name", "ADO_SQL_DB_Name", "ADO_Login", "ADO_Password"}) {
        EXPECT_EQ(c.readString(text), QString()) << text;
    }
    // The built-in login's password is not written out in clear.
    EXPECT_EQ(c.readString("TULPO_Password"), std::nullopt);

    ASSERT_TRUE(c.writeInt("TCP_IP_PORT", 4000));
    ASSERT_TRUE(c.writeDefaults());
    EXPECT_EQ(c.readInt("TCP_IP_PORT"), 4000);
}
