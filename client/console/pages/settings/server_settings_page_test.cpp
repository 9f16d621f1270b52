// The settings page on the real service: what it shows, the round trips of both
// groups through the service's settings file, and the values it refuses.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "config/service_config.h"
#include "console_fixture.h"
#include "server_settings_page.h"

// Readable texts in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Message texts as the boxes show them, each \r a line break.
const QString kTakesEffect = QStringLiteral(
    "Новые параметры вступят в силу после перезагрузки\nсервера или перезапуска службы "
    "Автосекретаря.");

// SetUp logs in, shows the settings page and checks its panel is visible. It then clears the
// recorded message boxes, so each test sees only the boxes its own steps raise.
class ServerSettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(console.logIn());
        // A page of another type makes the cast null, and the assertion then ends the test before
        // any field is touched.
        page = dynamic_cast<ServerSettingsPage*>(console.form().page(TaskPage::ServerSettings));
        ASSERT_NE(page, nullptr);
        page->showPage();
        ASSERT_TRUE(console.form().isPanelVisible(TaskPage::ServerSettings));
        console.user().clearBoxes();
    }

    template <typename W>
    W* child(const char* name) {
        // Fields are found by the object names the page's constructor gives them.
        auto* w = page->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // A value of the service's settings file, as the service reads it.
    QString stored(const QString& name) {
        // A name missing from the file reads as an empty string.
        return ServiceConfig(console.service().dir()).readString(name).value_or(QString());
    }
    void type(QLineEdit* edit, const QString& text) {
        edit->clear();
        // Typing key by key passes each key through the field's validator, as a user's typing
        // would, unlike setText.
        QTest::keyClicks(edit, text);
    }
    void save(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }

    // Settings of a service on local tables that connected to nothing else yet.
    guitest::ConsoleFixture console{
        "Win_NT_Authorize=true\nADO_Connect_TimeOut=15000\nADO_Server_SQL_Name=sqlhost\n"
        "ADO_SQL_DB_Name=Secretary\nADO_Login=operator\nADO_Password=secret\n"
        "PhoneHandsetOn=false\nFlashTime=300\n"};
    ServerSettingsPage* page = nullptr;
};

// The settings file exactly as ./run writes it into its demo folder (the test's service
// listens on a free port all the same).
QByteArray demoSettings() {
    QFile f(QStringLiteral(DEMO_SETTINGS_PATH));
    // If the file cannot be opened, the expectation fails and an empty settings text is returned.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << DEMO_SETTINGS_PATH;
    return f.readAll();
}

TEST(ServerSettingsPageOnTheDemo, OpensWithoutAnError) {
    guitest::ConsoleFixture console{demoSettings(), harness::TestService::Ini::Whole};
    ASSERT_TRUE(console.logIn());
    ASSERT_TRUE(console.clickTreeNode(QStringLiteral("Настройка")));
    ASSERT_TRUE(console.form().isPanelVisible(TaskPage::ServerSettings));
    // Opening the page through the tree must raise no message box; on failure all box texts are
    // printed.
    EXPECT_TRUE(console.user().boxes().isEmpty()) << console.user().boxes().join('|').toStdString();

    QWidget* page = console.form().page(TaskPage::ServerSettings);
    EXPECT_EQ(page->findChild<QComboBox*>("cbTypeDB")->currentText(),
              QStringLiteral("Локальные таблицы"));
    EXPECT_EQ(page->findChild<QComboBox*>("cbIdentity")->currentText(),
              QStringLiteral("SQL Server"));
    EXPECT_EQ(page->findChild<QSpinBox*>("udTimeOut")->value(), 15);
    EXPECT_EQ(page->findChild<QSpinBox*>("udFlashTime")->value(), 100);
    QFile log(console.service().dir() + QStringLiteral("/service.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    // Neither of these error texts may appear in the service's log after the page has read its
    // settings.
    EXPECT_FALSE(logged.contains(QStringLiteral("Не могу прочитать данные из реестра")));
    EXPECT_FALSE(logged.contains(QStringLiteral("нельзя получить доступ к реестру")));
    guitest::pump(50);
    guitest::saveScreen(&console.form(), QStringLiteral("server_settings_page_demo"));
}

TEST_F(ServerSettingsPageTest, ShowsTheServicesSettingsWithoutItsPassword) {
    EXPECT_EQ(child<QComboBox>("cbTypeDB")->currentText(), QStringLiteral("Локальные таблицы"));
    EXPECT_EQ(child<QLabel>("labTypeDBSrcNow")->text(), QStringLiteral("Локальные таблицы"));
    EXPECT_EQ(child<QComboBox>("cbSQLName")->currentText(), QStringLiteral("SQLHOST"));
    // The server list is never filled, so only the edit text holds the name.
    EXPECT_EQ(child<QComboBox>("cbSQLName")->count(), 0);
    // On local tables the whole SQL group is disabled, and the password with it.
    EXPECT_FALSE(child<QComboBox>("cbSQLName")->isEnabled());
    EXPECT_EQ(child<QLineEdit>("labedDBName")->text(), QStringLiteral("Secretary"));
    EXPECT_EQ(child<QSpinBox>("udTimeOut")->value(), 15);
    EXPECT_EQ(child<QComboBox>("cbIdentity")->currentText(), QStringLiteral("Windows"));
    EXPECT_EQ(child<QLineEdit>("labedLogin")->text(), QStringLiteral("operator"));
    QLineEdit* password = child<QLineEdit>("labedPswd");
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(password->isEnabled());
    EXPECT_EQ(child<QSpinBox>("udFlashTime")->value(), 300);
    EXPECT_FALSE(child<QCheckBox>("cbPnoneHandset")->isChecked());

    // SQL Server with its own logins enables everything.
    child<QComboBox>("cbTypeDB")->setCurrentIndex(1);
    EXPECT_TRUE(child<QComboBox>("cbSQLName")->isEnabled());
    // Choosing SQL Server alone enables the server rows, but the login rows stay off under Windows
    // identity.
    EXPECT_FALSE(password->isEnabled());
    child<QComboBox>("cbIdentity")->setCurrentIndex(1);
    EXPECT_TRUE(password->isEnabled());
    EXPECT_TRUE(child<QLineEdit>("labedLogin")->isEnabled());
    guitest::pump(50);  // the window lays itself out without the hidden tool bars
    guitest::saveScreen(&console.form(), QStringLiteral("server_settings_page"));
    EXPECT_TRUE(console.user().boxes().isEmpty()) << console.user().boxes().join('|').toStdString();
}

TEST_F(ServerSettingsPageTest, ServerParametersRoundTripAndRefusedValues) {
    QLineEdit* port = child<QLineEdit>("edPortIP");
    QSpinBox* flash = child<QSpinBox>("udFlashTime");
    struct Case {
        const char* what;
        QString portTyped;
        QString flashTyped;
        QString box;
        QString storedPort;
        QString storedFlash;
    };
    const QString portRange = QStringLiteral("Номер порта должен быть в диапазоне 1001 - 65535!");
    // The cases run in order against the same service, so each expected stored value depends on
    // the earlier saves. The two refused ports leave the fixture's 21234 and 300, and "8x0y0z0"
    // stores 8000 and 400. Then 50, below the spin's minimum, leaves 400 from before, and 9990
    // ends up as 990.
    const std::vector<Case> cases = {
        {"port 1000", "1000", "400", portRange, "21234", "300"},
        {"port 65536", "65536", "400", portRange, "21234", "300"},
        {"letters are not typed", "8x0y0z0", "400", kTakesEffect, "8000", "400"},
        {"flash time below 100 is not taken", "8000", "50", kTakesEffect, "8000", "400"},
        {"flash time above 990 is not typed", "8000", "9990", kTakesEffect, "8000", "990"},
    };
    for (const Case& c : cases) {
        console.user().clearBoxes();
        type(port, c.portTyped);
        // Selecting the whole value makes the typed digits replace it rather than join it.
        flash->selectAll();
        QTest::keyClicks(flash, c.flashTyped);
        save("btnSaveParameters");
        EXPECT_EQ(console.user().boxes(), QStringList(c.box)) << c.what;
        EXPECT_EQ(stored("TCP_IP_PORT"), c.storedPort) << c.what;
        EXPECT_EQ(stored("FlashTime"), c.storedFlash) << c.what;
    }
    QTest::mouseClick(child<QCheckBox>("cbPnoneHandset"), Qt::LeftButton);
    save("btnSaveParameters");
    EXPECT_EQ(stored("PhoneHandsetOn"), QStringLiteral("1"));

    // Shown again from the service.
    port->clear();
    page->showPage();
    EXPECT_EQ(port->text(), QStringLiteral("8000"));
    EXPECT_TRUE(child<QCheckBox>("cbPnoneHandset")->isChecked());
}

TEST_F(ServerSettingsPageTest, DatabaseSettingsRoundTripAndKeepThePassword) {
    child<QComboBox>("cbTypeDB")->setCurrentIndex(1);
    child<QComboBox>("cbIdentity")->setCurrentIndex(1);
    child<QComboBox>("cbSQLName")->setEditText(QStringLiteral(" dbhost\\main "));
    QLineEdit* name = child<QLineEdit>("labedDBName");
    QLineEdit* password = child<QLineEdit>("labedPswd");

    // Refused: nothing reaches the service.
    type(name, QStringLiteral("Secretary-2"));
    save("btnSaveServerTune");
    EXPECT_EQ(console.user().boxes(),
              QStringList(QStringLiteral("Имя БД может содержать только латинские буквы, цифры "
                                         "и знак подчёркивания\nи не должно начинаться с цифры!")));
    name->clear();
    save("btnSaveServerTune");
    EXPECT_EQ(console.user().boxes().value(1), QStringLiteral("Имя БД не должно быть пустым!"));
    EXPECT_EQ(stored("MS_SQL"), QStringLiteral("0"));

    // Saved with an empty password: the stored one stays.
    console.user().clearBoxes();
    type(name, QStringLiteral("Secretary2"));
    type(child<QLineEdit>("labedLogin"), QStringLiteral("admin"));
    // 30 seconds must be stored as 30000 ms. The server name, typed with spaces around it, must be
    // stored without them.
    child<QSpinBox>("udTimeOut")->setValue(30);
    save("btnSaveServerTune");
    EXPECT_EQ(console.user().boxes(), QStringList(kTakesEffect));
    EXPECT_EQ(stored("MS_SQL"), QStringLiteral("1"));
    EXPECT_EQ(stored("Win_NT_Authorize"), QStringLiteral("0"));
    EXPECT_EQ(stored("ADO_Server_SQL_Name"), QStringLiteral("dbhost\\main"));
    EXPECT_EQ(stored("ADO_SQL_DB_Name"), QStringLiteral("Secretary2"));
    EXPECT_EQ(stored("ADO_Login"), QStringLiteral("admin"));
    EXPECT_EQ(stored("ADO_Connect_TimeOut"), QStringLiteral("30000"));
    // The password field was left empty, and the stored password is still the fixture's "secret".
    EXPECT_EQ(stored("ADO_Password"), QStringLiteral("secret"));

    // A new password replaces it and is never shown again.
    type(password, QStringLiteral("n3w"));
    save("btnSaveServerTune");
    EXPECT_EQ(stored("ADO_Password"), QStringLiteral("n3w"));
    page->showPage();
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_EQ(child<QComboBox>("cbTypeDB")->currentText(), QStringLiteral("SQL сервер"));
    // The saved choice is SQL Server, yet the label still reads local tables because it shows the
    // source the service uses now.
    EXPECT_EQ(child<QLabel>("labTypeDBSrcNow")->text(), QStringLiteral("Локальные таблицы"));
    EXPECT_EQ(child<QComboBox>("cbSQLName")->currentText(), QStringLiteral("DBHOST\\MAIN"));
    EXPECT_EQ(child<QSpinBox>("udTimeOut")->value(), 30);
    EXPECT_EQ(child<QComboBox>("cbIdentity")->currentText(), QStringLiteral("SQL Server"));
}

}  // namespace
