// Start-up steps that reach the recorder: create the client, connect, create the
// service's own channel client; each retried until the service is told to stop.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTimer>

#include "control/control_protocol.h"
#include "db/service_folder_test_fixture.h"
#include "host/secretary_service.h"
#include "velmor/velmor_client.h"

namespace {

class RecorderStartUp : public ServiceFolderTest {
protected:
    void SetUp() override {
        // MS_SQL=0 sends start-up to the local tables, and checkFolders then refuses to start
        // unless the "Local Tables" folder made below exists.
        writeConfig("MS_SQL=0\nTCP_IP_PORT=21234\n");
        QDir(dir_.path()).mkdir("Local Tables");
    }
};

TEST_F(RecorderStartUp, ConnectsToTheSimulatedRecorderBeforeOpeningThePort) {
    SecretaryService service(dir_.path());
    // The service then opens port 0 instead of TCP_IP_PORT, so the test takes any free port.
    service.listenOnFreePort();
    bool connected = false;
    bool haveChannelClient = false;
    bool socketThere = false;
    // started is emitted only after startUp succeeded and before the event loop runs, so the
    // clients are still there; requestStop queues the quit that ends run.
    QObject::connect(&service, &SecretaryService::started, [&] {
        VBool c = kVFalse;
        connected =
            service.FVelmorClient() && service.FVelmorClient()->IsConnected(c) == 0 && fromVBool(c);
        haveChannelClient = service.FVelmorChannelClient() != nullptr;
        socketThere = QFile::exists(sim::control::socketPath(dir_.path()));
        haveChannelClient = haveChannelClient && service.simulatedRecorder() != nullptr;
        service.requestStop();
    });
    ASSERT_EQ(service.run(), 0);
    EXPECT_TRUE(connected);
    EXPECT_TRUE(haveChannelClient);
    EXPECT_TRUE(socketThere);
    // shutDown's disconnectRecorder resets the client, so a pointer kept here would be null.
    EXPECT_EQ(service.FVelmorClient(), nullptr);  // released at stop

    const QString text = log();
    const QStringList inOrder = {
        "Пробую создать клиент СОМ-объекта IVelmorClient...",
        "Клиент СОМ-объекта IVelmorClient создан успешно",
        "Пробую соединиться с программой записи...",
        "  Функция/процедура: ConnectVelmor\r\n  Вх. парамерты: \r\n"
        "  Сообщение: Успешно соедининились с программой записи",
        "Пробую создать клиент СОМ-объекта IVelmorChannelClient...",
        "Клиент СОМ-объекта IVelmorChannelClient создан успешно",
        "TCP/IP порт открыт. Клиенты могут обращаться к серверу.",
        "закрыть соединение с СОМ-объектом Velmor",
    };
    // Each line is searched for from where the previous one was found; a missing line gives -1,
    // which fails EXPECT_GE, and std::max keeps the position from falling back to -1.
    qsizetype at = 0;
    for (const QString& line : inOrder) {
        const qsizetype found = text.indexOf(line, at);
        EXPECT_GE(found, at) << line.toStdString();
        at = std::max(at, found);
    }
    EXPECT_FALSE(text.contains("Ошибка при отключении"));
}

TEST_F(RecorderStartUp, StopWhileTheRecorderCannotBeReachedEndsStartUp) {
    // A malformed recorder configuration: no recorder, so client creation keeps failing.
    QFile f(dir_.filePath("velmor-sim.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not json");
    f.close();

    SecretaryService service(dir_.path());

    service.listenOnFreePort();
    // The stop lands while connectRecorder is still retrying; stopRequested_ makes run return 0
    // even though startUp failed.
    QTimer::singleShot(400, [&] { service.requestStop(); });
    EXPECT_EQ(service.run(), 0);  // an orderly stop, not a failed start
    const QString text = log();
    EXPECT_TRUE(text.contains("velmor-sim.json")) << text.toStdString();
    EXPECT_TRUE(text.contains("Пробую создать клиент СОМ-объекта IVelmorClient..."));
    EXPECT_TRUE(text.contains("Вызвано принудительное завершение службы"));
    EXPECT_FALSE(text.contains("Клиент СОМ-объекта IVelmorClient создан успешно"));
    EXPECT_FALSE(text.contains("TCP/IP порт открыт"));
    EXPECT_EQ(CoVelmorClient(), nullptr);
}

}  // namespace
