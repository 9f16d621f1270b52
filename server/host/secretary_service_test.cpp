/*
 * Runs SecretaryService on the temporary folder from ServiceFolderTest and checks a full start and
 * stop, start-ups refused for bad settings or a missing "Local Tables" folder, and a folder lock
 * that cannot be taken. Each test writes the settings with writeConfig and builds the service on
 * dir_. It calls listenOnFreePort before run(), then checks run()'s result (0 or 1) and what the
 * service logged or wrote to standard error.
 */
#include "host/secretary_service.h"

#include <gtest/gtest.h>
#include <sys/file.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTimer>
#include <cerrno>

#include "db/service_folder_test_fixture.h"
#include "files/standard_error_capture_test_util.h"
#include "files/system_calls_test_util.h"

namespace {

using ServiceHostTest = ServiceFolderTest;

}  // namespace

TEST_F(ServiceHostTest, StartsCreatesBanksAndStopsInOrder) {
    writeConfig("MS_SQL=0\nTCP_IP_PORT=21234\n");
    QDir(dir_.path()).mkdir("Local Tables");
    SecretaryService service(dir_.path());
    service.listenOnFreePort();
    // Stopping as soon as start-up is reported lets one run() pass through both start-up and
    // shutdown, so the log holds both halves.
    QObject::connect(&service, &SecretaryService::started, [&] { service.requestStop(); });
    EXPECT_EQ(service.run(), 0);

    EXPECT_TRUE(QDir(dir_.filePath("Audio Files Bank")).exists());
    EXPECT_TRUE(QDir(dir_.filePath("Voice Mail Bank")).exists());
    const QString text = log();
    EXPECT_TRUE(text.startsWith(" +====")) << text.left(200).toStdString();
    const QStringList inOrder = {
        "Получить из реестра путь к службе",
        "Тип БД (MS SQL - True; локальные таблицы - False)",
        "Порт TCP/IP",
        "  Вх. парамерты: PhoneHandsetOn\r\n  Сообщение: False",
        "  Вх. парамерты: FlashTime\r\n  Сообщение: 100",
        "отправить всем подключенным клиентам сообщение о завершении службы, закрыть сокет",
        "завершить все работающие Автосекретари",
        " --< !!! КОНЕЦ !!! >-- ",
    };
    // Each expected line is searched for from where the previous one was found, so the lines must
    // appear in this order.
    qsizetype at = 0;
    for (const QString& line : inOrder) {
        const qsizetype found = text.indexOf(line, at);
        EXPECT_GE(found, 0) << line.toStdString();
        // When a line is missing, found is -1 and std::max keeps `at` where it was, so the next
        // line is still searched from the last match and not from the start.
        at = std::max(at, found);
    }
}

TEST_F(ServiceHostTest, MissingOrWrongTypedSettingsEndStartUp) {
    struct Case {
        QByteArray ini;
        const char* line;
    };
    const Case cases[] = {
        {"TCP_IP_PORT=1\n", "В реестре нет ключа \"MS_SQL\""},
        {"MS_SQL=0\n", "В реестре нет ключа \"TCP_IP_PORT\""},
        {"MS_SQL=0\nTCP_IP_PORT=port\n",
         "Недопустимое значение ключа \"TCP_IP_PORT\": \"port\", допустимо: номер порта от "
         "1001 до 65535"},
    };
    for (const Case& c : cases) {
        // The log is removed first so that a line written in an earlier case cannot satisfy this
        // case's check.
        QFile::remove(dir_.filePath("service.log"));
        writeConfig(c.ini);
        // "Local Tables" exists, so the refusal can only come from the settings; its absence is
        // tested separately below.
        QDir(dir_.path()).mkpath("Local Tables");
        SecretaryService service(dir_.path());
        service.listenOnFreePort();
        EXPECT_EQ(service.run(), 1) << c.line;
        EXPECT_TRUE(log().contains(QString::fromUtf8(c.line))) << c.line;
        EXPECT_FALSE(log().contains("КОНЕЦ"));
        // Refused before anything in the folder changes.
        EXPECT_FALSE(QFileInfo::exists(dir_.filePath("Audio Files Bank"))) << c.line;
        EXPECT_FALSE(QFileInfo::exists(dir_.filePath("Local Tables/SecretaryVelmor.db"))) << c.line;
    }
}

TEST_F(ServiceHostTest, MissingLocalTablesFolderEndsStartUp) {
    writeConfig("MS_SQL=0\nTCP_IP_PORT=21234\n");
    SecretaryService service(dir_.path());
    service.listenOnFreePort();
    // No "Local Tables" folder was made here, so start-up fails on that check alone.
    EXPECT_EQ(service.run(), 1);
    EXPECT_TRUE(log().contains("Не найден каталог с локальными таблицами!"));
}

// A folder whose lock QLockFile cannot take: while a service holds it, that is said; where the
// file system has no locks (ENOLCK, as NFS without its lock service), so that the lock a killed
// service left can never be taken over, that is said instead.
TEST_F(ServiceHostTest, ALockNotTakenSaysWhetherTheFolderIsInUseOrHasNoLocks) {
    writeConfig("MS_SQL=0\nTCP_IP_PORT=21234\n");
    QDir(dir_.path()).mkdir("Local Tables");
    const QString lockPath = QDir(dir_.path()).absoluteFilePath("secretaryd.lock");
    struct Case {
        const char* what;
        int (*lock)(int fd, int operation);
        QString said;
    };
    const Case cases[] = {
        {"held", ::flock,
         "secretaryd: another running secretaryd holds " + lockPath + ": the folder is in use\n"},
        {"no locks",
         [](int, int) {
             // A captureless lambda converts to the function pointer type in Case; it fails the
             // way a file system without locks does.
             errno = ENOLCK;
             return -1;
         },
         "secretaryd: cannot lock " + lockPath + ": the file system does not support file locks (" +
             qt_error_string(ENOLCK) + ")\n"},
    };
    // `other` holds the folder's lock for both cases. With the real flock the service sees it
    // taken; with the failing one it reports ENOLCK instead.
    QLockFile other(lockPath);
    ASSERT_TRUE(other.tryLock());
    for (const Case& c : cases) {
        // flock is swapped for this case's function through `changed`, which is made anew on each
        // pass.
        ChangedSystemCalls changed;
        changed->flock = c.lock;
        StandardErrorCapture said;
        SecretaryService service(dir_.path());
        service.listenOnFreePort();
        EXPECT_EQ(service.run(), 1) << c.what;
        // The whole of standard error is compared, so each case must write exactly its one line
        // and nothing else.
        EXPECT_EQ(said.text().toStdString(), c.said.toStdString()) << c.what;
    }
    // Neither refusal got as far as making the banks.
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("Audio Files Bank")));
}
