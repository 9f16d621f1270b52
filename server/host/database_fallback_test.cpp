// The whole service started with MS SQL Server out of reach.

#include <QDir>

#include "config/service_config.h"
#include "db/my_query.h"
#include "db/service_folder_test_fixture.h"
#include "db/stores.h"
#include "host/secretary_service.h"

namespace {

// Runs the whole service once on the configuration kUnreachable, with the "Local Tables" folder
// made first, and stops it from the started signal after one query.
TEST_F(SqlServerStartTest, ServiceFallsBackToLocalTablesForThisRunOnly) {
    writeConfig(kUnreachable);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("Local Tables"));
    SecretaryService service(dir_.path());
    service.listenOnFreePort();
    // These start values fail the checks below, so a started handler that never runs, or an Open()
    // that fails, fails the test.
    int rights = -1;
    bool isAdo = true;
    QObject::connect(&service, &SecretaryService::started, [&] {
        TMyQuery& q = service.MyQuery();
        q.Close();
        q.ClearSQL();
        q.AddSQL("select * from rights");
        if (q.Open()) {
            rights = q.DataSet().RecordCount();
        }
        // If either the service's own query or the users store's query is still on ADO, the test
        // fails.
        isAdo = q.IsADO() || service.stores().users.query().IsADO();
        service.requestStop();
    });
    {
        ClockDriver driver(clock_);
        EXPECT_EQ(service.run(), 0);
    }
    EXPECT_FALSE(service.msSql());
    EXPECT_FALSE(isAdo);
    EXPECT_EQ(rights, 17);
    const QString text = log();
    EXPECT_TRUE(
        text.contains("  Вх. парамерты: Не удалось подключиться к SQL Server\r\n"
                      "  Сообщение: Автосекретарь переходит на использование Локальных "
                      "Таблиц"));
    EXPECT_FALSE(text.contains("S3cr3t"));
    // The setting is left as it was: the next start tries MS SQL Server again.
    EXPECT_EQ(ServiceConfig(dir_.path()).readBool("MS_SQL"), std::optional<bool>(true));
}

}  // namespace
