// The voice-mail page on the real service: a message recorded through a simulated call is
// listed, played into a fake sound output sample for sample and deleted, by a user with
// right 14 (all messages) and by one with right 15 alone (his own).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "authorize_form.h"
#include "console_fixture.h"
#include "db/my_query.h"
#include "db/password_hash.h"
#include "expected_play.h"
#include "fake_audio_output.h"
#include "harness/messages.h"
#include "harness/service_sql.h"
#include "harness/wire_client.h"
#include "host/secretary_service.h"
#include "options.h"
#include "program/opcode.h"
#include "records/channel_rec.h"
#include "sim/simulated_recorder.h"
#include "testing/channel_rig.h"
#include "time/tdatetime.h"
#include "voicemail_page.h"
#include "wave/wave_header.h"
#include "wire/byte_io.h"

namespace {

using guitest::waitUntil;

class VoiceMailPageTest : public ::testing::Test {
protected:
    void exec(const QString& sql, const harness::Bind& bind = {}) {
        EXPECT_TRUE(harness::execSql(console.service(), sql, bind)) << sql.toStdString();
    }
    // The first field of each row of a select.
    QStringList column(const QString& sql) {
        QStringList out;
        for (const QString& row : harness::selectRows(console.service(), sql)) {
            out << row.section('|', 0, 0);
        }
        return out;
    }
    QString bank(const QString& folder) { return QDir(console.service().dir()).filePath(folder); }

    // A user with a role that holds right 15 alone.
    void addMailUser() {
        exec("insert into roles (name, nameupper) values ('Почта', 'ПОЧТА')");
        exec(
            "insert into rolelinkrights (coderole, coderight) select code, 15 from roles where "
            "name='Почта'");
        exec(
            "insert into users (login, parole, \"active\", rolecode, maxlength) select 'VMUSER', "
            ":prmStr, 'true', code, :prmDatetime1 from roles where name='Почта'",
            [](TMyQuery& q) {
                q.ParamByName("prmStr").SetValue(hashPassword("secret"));
                q.ParamByName("prmDatetime1").SetValue(1.0 / 1440);
            });
    }

    // A caller leaves a message for `login` on CH1: the line records what the caller says
    // for about a second and a half, then he hangs up.
    void recordByCall(const QString& login) {
        QFile prompt(QDir(bank("Audio Files Bank")).filePath("leave.wav"));
        ASSERT_TRUE(prompt.open(QIODevice::WriteOnly));
        prompt.write(waveFile(QByteArray(1000, '\x80')));
        prompt.close();
        const QByteArray program = buildProgram({{opBegin, {}},
                                                 {opWaitRing, {"1"}},
                                                 {opRecordVoiceMail, {login, "leave.wav"}},
                                                 {opEnd, {}}});
        const int prg = harness::addProgramRow(console.service(), "Почта", program);
        exec(
            "insert into AudioFiles (NameInServer, NameInClient, IDPrg) values ('leave.wav', "
            "'leave.wav', :prmInt)",
            [&](TMyQuery& q) { q.ParamByName("prmInt").SetValue(prg); });

        sim::SimulatedRecorder* sim = nullptr;
        console.service().call([&](SecretaryService& s) { sim = s.simulatedRecorder(); });
        ASSERT_NE(sim, nullptr);
        ASSERT_TRUE(sim->recordSource("CH1", playtest::bytesOf(playtest::voice(11025 * 4))).ok);

        harness::WireClient admin;
        ASSERT_TRUE(admin.connectTo(console.service().port()));
        ASSERT_EQ(packet::code(admin.login("TULPO", "tulpo")), successCode(rqAuthorize));
        auto channelRequest = [&](int32_t code) {
            QByteArray m = harness::msg::request(code);
            TChannelRec rec;
            rec.devicename = "Velmor Sim";
            rec.channelhardname = "CH1";
            rec.programcode = prg;
            writeChannelRec(m, 26, rec);
            QByteArray r = admin.request(m);
            while (packet::code(r) == ntfChannelsChanged) {
                r = admin.readMessage();
            }
            return packet::code(r);
        };
        ASSERT_EQ(channelRequest(rqSetChannelPrg), successCode(rqSetChannelPrg));
        ASSERT_EQ(channelRequest(rqStartThread), successCode(rqStartThread));

        QStringList journal;
        auto journalHas = [&](const QString& line) {
            return waitUntil(
                [&] {
                    sim->journal("CH1", journal);
                    return journal.contains(line);
                },
                15000);
        };
        // The program has begun (and cleared the line's old messages): the ring is heard.
        ASSERT_TRUE(waitUntil(
            [&] {
                return !column("select code from eventlog where msg='Выполнение начато'").isEmpty();
            },
            15000));
        ASSERT_TRUE(sim->ring("CH1", "84950001122", 0).ok);
        ASSERT_TRUE(journalHas("record-data on")) << journal.join('\n').toStdString();
        guitest::pump(1500);
        ASSERT_TRUE(sim->hangup("CH1").ok);
        ASSERT_TRUE(
            waitUntil([&] { return !column("select code from voicemail").isEmpty(); }, 15000));
    }

    // A message for `login` put straight into the bank and the table.
    void addMessage(const QString& login, const QString& file, int samples, int bits = 16) {
        QFile f(QDir(bank("Voice Mail Bank")).filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(waveFile(playtest::bytesOf(playtest::voice(samples)), 11025, bits));
        f.close();
        exec(
            "insert into voicemail (usercode, date_time, \"length\", abonentnumber, washear, "
            "filename) select code, :prmDatetime1, :prmDatetime2, '4951234567', 'false', :prmStr "
            "from users where login=:prmStr2",
            [&](TMyQuery& q) {
                q.ParamByName("prmDatetime1")
                    .SetValue(QDateTime(QDate(2026, 2, 17), QTime(10, 42, 5)));
                q.ParamByName("prmDatetime2").SetValue(samples / 11025.0 / 86400);
                q.ParamByName("prmStr").SetValue(file);
                q.ParamByName("prmStr2").SetValue(login);
            });
    }

    // The sound data of a message as the service keeps it.
    std::vector<int16_t> storedSamples(int code) {
        const QString name =
            column(QString("select filename from voicemail where code=%1").arg(code)).value(0);
        QFile f(QDir(bank("Voice Mail Bank")).filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return pcm16::samples(f.readAll().mid(wave::kHeaderSize));
    }

    // Opens the page from the tree and gives it a fake sound output.
    VoiceMailPage* openPage() {
        auto* page = dynamic_cast<VoiceMailPage*>(console.form().page(TaskPage::VoiceMail));
        if (page && !output) {
            auto fake = std::make_unique<FakeAudioOutput>();
            output = fake.get();
            output->busy = [this, page] {
                return page->player().fetching() || !console.form().session().link().replyReady();
            };
            page->setAudioOutput(std::move(fake));
        }
        QTreeWidget* tree = console.form().taskTree();
        const auto items = tree->findItems(QStringLiteral("Голосовая почта"), Qt::MatchExactly);
        if (items.isEmpty()) {
            return nullptr;
        }
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(items[0]).center());
        return page;
    }
    QStringList rowTexts(VoiceMailPage* page, int row) {
        QStringList out;
        for (int c = 0; c < page->model().columnCount(); ++c) {
            out << page->model().data(page->model().index(row, c), Qt::DisplayRole).toString();
        }
        return out;
    }
    void clickRow(VoiceMailPage* page, int row, int column,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTableView* grid = page->grid();
        const QRect r = grid->visualRect(page->model().index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, r.center());
    }
    void setCurrent(VoiceMailPage* page, int row) {
        page->grid()->setCurrentIndex(page->model().index(row, 1));
    }
    // Plays the grid's current row with Enter into the fake output, to its end.
    std::vector<int16_t> playCurrent(VoiceMailPage* page) {
        output->autoPlay = true;
        output->played.clear();
        QTest::keyClick(page->grid(), Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] {
            return !output->played.isEmpty() &&
                   page->player().state() == VoiceMailPlayer::State::Stopped;
        }));
        return pcm16::samples(output->played);
    }

    guitest::ConsoleFixture console;
    FakeAudioOutput* output = nullptr;
};

TEST_F(VoiceMailPageTest, RecordedMessageIsListedPlayedAndDeletedWithEitherRight) {
    addMailUser();
    recordByCall("VMUSER");
    const int recorded = column("select code from voicemail").value(0).toInt();
    addMessage("TULPO", "tulpo_1.wav", 30000);
    addMessage("TULPO", "tulpo_2.wav", 5000);

    // Right 14: every message.
    ASSERT_TRUE(console.logIn());
    VoiceMailPage* page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(console.form().currentPage(), TaskPage::VoiceMail);
    ASSERT_EQ(page->model().rowCount(), 3);
    const QStringList first = rowTexts(page, 0);
    EXPECT_EQ(first.mid(0, 2), QStringList({"1", "VMUSER"}));
    EXPECT_EQ(first.mid(4), QStringList({"84950001122", QStringLiteral("Нет")}));
    EXPECT_EQ(rowTexts(page, 1), QStringList({"2", "TULPO", "17.02.2026 10:42:05", "0:00:02",
                                              "4951234567", QStringLiteral("Нет")}));

    // The recorded message plays whole, through the gain control at its +15 dB start.
    ASSERT_EQ(page->currentRow(), 0);
    const std::vector<int16_t> stored = storedSamples(recorded);
    ASSERT_GT(stored.size(), 8192u * 2) << "a message of several chunks";
    EXPECT_TRUE(playCurrent(page) == playtest::expectedPlay(stored, 15));
    EXPECT_EQ(rowTexts(page, 0).last(), QStringLiteral("Да"));
    EXPECT_EQ(output->changedWhileQueued, 0);

    // Mid-playback, with a message marked, for review.
    clickRow(page, 2, 0);  // a click on the number marks it
    clickRow(page, 1, 2);
    output->autoPlay = false;
    QTest::keyClick(page->grid(), Qt::Key_Return);
    for (int buffer = 0; buffer < 2; ++buffer) {
        ASSERT_TRUE(waitUntil([&] { return output->queued() == 2; }));
        output->playNext();
    }
    ASSERT_TRUE(waitUntil([&] { return page->positionLabel()->text() == "0:00:01"; }));
    guitest::saveScreen(&console.form(), "voicemail_page");
    QMenu* popup = page->popup();
    popup->popup(page->grid()->viewport()->mapToGlobal(QPoint(60, 60)));
    guitest::saveScreen(popup, "voicemail_popup");
    popup->close();
    QMenu* menu = console.form().viewMenuGroup(TViewKind::VoiceMail);
    menu->popup(console.form().mapToGlobal(QPoint(80, 20)));
    guitest::saveScreen(menu, "voicemail_menu");
    menu->close();
    // Stop from the tool bar.
    QToolBar* bar = console.form().findChild<QToolBar*>("tbVoiceMail");
    ASSERT_NE(bar, nullptr);
    QAction* stop = nullptr;
    for (QAction* a : bar->actions()) {
        stop = a->text() == QStringLiteral("Стоп") ? a : stop;
    }
    ASSERT_NE(stop, nullptr);
    QTest::mouseClick(bar->widgetForAction(stop), Qt::LeftButton);
    EXPECT_EQ(page->player().state(), VoiceMailPlayer::State::Stopped);
    EXPECT_FALSE(page->positionBar()->isEnabled());

    // Delete with a mark deletes the marked message (asked once), and the mark goes with it.
    EXPECT_EQ(page->model().SelectedVcMails().size(), 1u);
    console.user().add([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || box->text() != QStringLiteral("Удалить голосовое сообщение?")) {
            return false;
        }
        guitest::saveScreen(box, "voicemail_delete_question");
        box->button(QMessageBox::Yes)->click();
        return true;
    });
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return page->model().rowCount() == 2; }));
    EXPECT_TRUE(page->model().SelectedVcMails().empty());
    EXPECT_FALSE(QFile::exists(QDir(bank("Voice Mail Bank")).filePath("tulpo_2.wav")));
    // With nothing marked, Delete asks about the current message first: "No" keeps it.
    console.user().answerBox(QStringLiteral("Удалить голосовое сообщение?"), QMessageBox::No);
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    guitest::pump(100);
    EXPECT_EQ(page->model().rowCount(), 2);
    EXPECT_EQ(console.user().boxes().filter(QStringLiteral("Удалить")).size(), 2);

    // Right 15 alone: only the user's own message, played and deleted.
    ASSERT_TRUE(console.logIn("VMUSER", "secret"));
    page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->model().rowCount(), 1);
    EXPECT_EQ(page->model().list()[0].code, recorded);
    EXPECT_TRUE(playCurrent(page) == playtest::expectedPlay(stored, 15));
    console.user().answerBox(QStringLiteral("Удалить голосовое сообщение?"), QMessageBox::Yes);
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return page->model().rowCount() == 0; }));
    EXPECT_EQ(column("select filename from voicemail"), QStringList({"tulpo_1.wav"}));
    const QStringList errors = console.user().boxes().filter(QStringLiteral("Ошибка"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
}

// A message that cannot be played is not fetched, so the service does not count it as
// listened to: with no sound device, with a device that cannot play its format, and in a
// format the player refuses, Enter only says why, and after "Обновить" the row still says
// "Нет". A message that does play is then "Да".
// The service freezes while the list loads: after the time-out box and the new login the list
// comes back loaded; logged in again as a user who may not hear messages, the console opens
// his first page, and the list whose load failed is not shown empty in its place.
TEST_F(VoiceMailPageTest, AListWhoseLoadTheLostLinkCutComesBackLoadedOrNotAtAll) {
    addMessage("TULPO", "tulpo_1.wav", 30000);
    exec("insert into roles (name, nameupper) values ('Дежурные', 'ДЕЖУРНЫЕ')");
    exec(
        "insert into rolelinkrights (coderole, coderight) select code, 1 from roles where "
        "name='Дежурные'");
    exec(
        "insert into users (login, parole, \"active\", rolecode, maxlength) select 'SIDOROV', "
        ":prmStr, 'true', code, :prmDatetime1 from roles where name='Дежурные'",
        [](TMyQuery& q) {
            q.ParamByName("prmStr").SetValue(hashPassword("pw"));
            q.ParamByName("prmDatetime1").SetValue(1.0 / 1440);
        });
    ASSERT_TRUE(console.logIn());
    VoiceMailPage* page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->model().rowCount(), 1);
    addMessage("TULPO", "tulpo_2.wav", 5000);  // the list shown is behind the service's now

    TMainForm& form = console.form();
    const quint16 port = console.service().port();
    for (const char* login : {"tulpo", "SIDOROV"}) {
        SCOPED_TRACE(login);
        ASSERT_TRUE(guitest::openPage(form, QStringLiteral("Список каналов")));
        console.user().clearBoxes();
        form.session().setReplyTimeout(400);
        guitest::FrozenService frozen(console.service());
        ASSERT_TRUE(waitUntil([&] { return frozen.holding(); }));
        console.user().add([&](QWidget* w) {
            auto* dlg = qobject_cast<TAuthorizeForm*>(w);
            if (!dlg) {
                return false;
            }
            frozen.release();
            form.session().setReplyTimeout(options::kDefaultReplyTimeoutMs);
            dlg->editLogin()->setText(QString::fromLatin1(login));
            dlg->editPassword()->setText(login == QLatin1String("tulpo") ? "tulpo" : "pw");
            dlg->findChild<QLineEdit*>(QStringLiteral("edPort"))->setText(QString::number(port));
            dlg->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            return true;
        });
        ASSERT_EQ(openPage(), page);
        EXPECT_EQ(console.user().boxes(),
                  QStringList({QStringLiteral("Вышло время ожидания ответа сервера.")}));
        if (login == QLatin1String("tulpo")) {
            EXPECT_TRUE(waitUntil([&] {
                return form.currentPage() == TaskPage::VoiceMail && page->model().rowCount() == 2;
            })) << "shown with "
                << page->model().rowCount() << " messages";
        } else {
            guitest::pump(200);  // whatever is owed to the page has run
            EXPECT_EQ(form.currentPage(), TaskPage::ChannelList);
        }
    }
}

TEST_F(VoiceMailPageTest, AMessageThatCannotBePlayedStaysUnheard) {
    addMessage("TULPO", "m16.wav", 20000);
    addMessage("TULPO", "m8.wav", 20000, 8);
    ASSERT_TRUE(console.logIn());
    VoiceMailPage* page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->model().rowCount(), 2);
    QAction* update = nullptr;
    for (QAction* a : page->popup()->actions()) {
        update = a->text() == QStringLiteral("Обновить") ? a : update;
    }
    ASSERT_NE(update, nullptr);
    const QString noDevice =
        QStringLiteral("Звуковое устройство недоступно: сообщение не может быть прослушано.");
    struct Case {
        const char* what;
        int row;
        bool hasDevice;
        bool openFails;
        QString box;
    } cases[] = {
        {"no sound device", 0, false, false, noDevice},
        {"the device cannot play the format", 0, true, true, noDevice},
        {"a format the player refuses", 1, true, false,
         QStringLiteral("Несовместимый формат аудио данных.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console.user().clearBoxes();
        output->hasDevice = c.hasDevice;
        output->openFails = c.openFails;
        setCurrent(page, c.row);
        QTest::keyClick(page->grid(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !console.user().boxes().isEmpty(); }));
        EXPECT_EQ(console.user().boxes(), QStringList({c.box}));
        EXPECT_EQ(page->player().state(), VoiceMailPlayer::State::Stopped);
        EXPECT_TRUE(output->played.isEmpty());
        update->trigger();
        EXPECT_EQ(rowTexts(page, c.row).last(), QStringLiteral("Нет"));
        EXPECT_EQ(column("select washear from voicemail order by code"),
                  QStringList({"false", "false"}));
    }
    output->hasDevice = true;
    output->openFails = false;
    setCurrent(page, 0);
    EXPECT_TRUE(playCurrent(page) == playtest::expectedPlay(playtest::voice(20000), 15));
    EXPECT_EQ(rowTexts(page, 0).last(), QStringLiteral("Да"));
    EXPECT_EQ(column("select washear from voicemail order by code"),
              QStringList({"true", "false"}));
}

// Marking by mouse and keys: Ctrl-click, Shift-click ranges from the last click, a click on
// the number, Insert, Ctrl+A and the keypad's +, - and *.
TEST_F(VoiceMailPageTest, MarkingByMouseAndKeys) {
    for (int i = 1; i <= 5; ++i) {
        addMessage("TULPO", QString("m%1.wav").arg(i), 2000);
    }
    ASSERT_TRUE(console.logIn());
    VoiceMailPage* page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->model().rowCount(), 5);
    const std::vector<int32_t> codes = [&] {
        std::vector<int32_t> c;
        for (const TVcMailListRec& r : page->model().list()) {
            c.push_back(r.code);
        }
        return c;
    }();
    auto marked = [&] {
        std::vector<int> rows;
        for (int32_t code : page->model().SelectedVcMails()) {
            rows.push_back(
                static_cast<int>(std::find(codes.begin(), codes.end(), code) - codes.begin()));
        }
        return rows;
    };
    QTableView* grid = page->grid();

    clickRow(page, 3, 2, Qt::ControlModifier);
    clickRow(page, 0, 2, Qt::ControlModifier);
    EXPECT_EQ(marked(), std::vector<int>({3, 0}));
    clickRow(page, 3, 0);  // the number cell toggles its row
    EXPECT_EQ(marked(), std::vector<int>({0}));
    // A plain click on the fifth row, then Shift on the second: rows 2 to 5 toggle.
    clickRow(page, 4, 2);
    clickRow(page, 1, 2, Qt::ShiftModifier);
    EXPECT_EQ(marked(), std::vector<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(page->currentRow(), 1);

    QTest::keyClick(grid, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_TRUE(marked().empty());
    QTest::keyClick(grid, Qt::Key_Insert);  // toggles the second row, moves to the third
    EXPECT_EQ(marked(), std::vector<int>({1}));
    EXPECT_EQ(page->currentRow(), 2);
    QTest::keyClick(grid, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(marked(), std::vector<int>({0, 2, 3, 4}));
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(marked(), std::vector<int>({0, 1, 2, 3, 4}));
    guitest::saveScreen(page, "voicemail_marked");
}

// Playing in a row, pause, seeking on the position bar, the gain limit and the volume.
TEST_F(VoiceMailPageTest, PlaybackControls) {
    addMessage("TULPO", "a.wav", 20000);
    addMessage("TULPO", "b.wav", 3000);
    addMessage("TULPO", "c.wav", 40000);
    ASSERT_TRUE(console.logIn());
    VoiceMailPage* page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->model().rowCount(), 3);
    auto* aru = console.form().findChild<QComboBox*>("cbARU");
    auto* volume = console.form().findChild<QSlider*>("trbarVolume");
    ASSERT_TRUE(aru && volume);
    EXPECT_EQ(aru->currentText(), QStringLiteral("+15 дБ"));
    EXPECT_TRUE(volume->isEnabled());

    // "АРУ выкл.": the stored samples as they are; the volume is the stream's.
    aru->setCurrentIndex(0);
    volume->setValue(50);
    EXPECT_EQ(console.form().findChild<QLabel*>("labVolume")->text(), "50%");
    EXPECT_GT(output->volume, 0.0);
    EXPECT_LT(output->volume, 0.5);
    QTest::mouseDClick(page->grid()->viewport(), Qt::LeftButton, {},
                       page->grid()->visualRect(page->model().index(0, 1)).center());
    output->autoPlay = true;
    output->playNext();
    ASSERT_TRUE(
        waitUntil([&] { return page->player().state() == VoiceMailPlayer::State::Stopped; }));
    EXPECT_TRUE(pcm16::samples(output->played) == playtest::voice(20000));

    // In a row: each message starts half a second after the one before has ended, to the
    // last; the list's current row follows.
    QAction* repeat = nullptr;
    for (QAction* a : console.form().findChild<QToolBar*>("tbVoiceMail")->actions()) {
        repeat = a->text() == QStringLiteral("Проигрывать подряд") ? a : repeat;
    }
    ASSERT_NE(repeat, nullptr);
    repeat->trigger();
    EXPECT_TRUE(repeat->isChecked());
    output->played.clear();
    QTest::keyClick(page->grid(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        return page->currentRow() == 2 &&
               page->player().state() == VoiceMailPlayer::State::Stopped &&
               output->played.size() == 2 * (20000 + 3000 + 40000);
    }));

    // Pause with Space, seek on the bar, and Stop that ends the chaining.
    output->autoPlay = false;
    output->played.clear();
    setCurrent(page, 0);
    QTest::keyClick(page->grid(), Qt::Key_Return);
    ASSERT_EQ(page->player().state(), VoiceMailPlayer::State::Playing);
    QTest::keyClick(page->grid(), Qt::Key_Space);
    EXPECT_EQ(page->player().state(), VoiceMailPlayer::State::Paused);
    EXPECT_TRUE(output->paused);
    TMyTrackBar* bar = page->positionBar();
    EXPECT_EQ(bar->maximum(), 20000);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(5, bar->height() / 2));  // too near the end
    EXPECT_EQ(page->player().position(), 0);
    const int x = bar->width() / 2;
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, bar->height() / 2));
    const int target = static_cast<int>(std::lround(double(x - 9) / (bar->width() - 18) * 20000));
    EXPECT_EQ(bar->value(), target);
    EXPECT_EQ(page->player().position(), target);
    EXPECT_EQ(page->player().state(), VoiceMailPlayer::State::Playing);
    QTest::keyClick(page->grid(), Qt::Key_Space);
    QTest::keyClick(page->grid(), Qt::Key_Space);
    EXPECT_EQ(page->player().state(), VoiceMailPlayer::State::Playing);
    for (QAction* a : console.form().findChild<QToolBar*>("tbVoiceMail")->actions()) {
        if (a->text() == QStringLiteral("Стоп")) {
            a->trigger();
        }
    }
    EXPECT_EQ(page->player().state(), VoiceMailPlayer::State::Stopped);
    EXPECT_EQ(page->positionLabel()->text(), "0:00:00");
    guitest::pump(700);
    EXPECT_EQ(page->player().state(), VoiceMailPlayer::State::Stopped);  // no chaining
    EXPECT_EQ(page->currentRow(), 0);
}

}  // namespace
