// The channel list on the real service: rows from the simulated recorder's devices and
// channels, their changes, the line-state poll with its notices, and request 11.

#include "channel_fixture.h"

namespace channeltest {
namespace {

using ChannelListTest = ChannelServiceTest;

TEST_F(ChannelListTest, StartUpListsTheRecordersChannelsWithTheirLines) {
    const std::vector<TChannelRec> list = channels();
    ASSERT_EQ(list.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].devicename, kDevice);
        EXPECT_EQ(list[i].channelhardname, QString("CH%1").arg(i + 1));
        EXPECT_EQ(list[i].channelusername, QString("Линия %1").arg(i + 1));
        EXPECT_TRUE(list[i].deviceactive);
        EXPECT_FALSE(list[i].secretaryactive);
        EXPECT_EQ(list[i].LineState, 1);  // line on, handset down
        EXPECT_EQ(list[i].programcode, 0);
    }
}

TEST_F(ChannelListTest, DevicesAddedRenamedAndRemovedReachTheListWithNotices) {
    ASSERT_TRUE(sim_->addDevice("Плата 'Б'", 2, 2).ok);
    EXPECT_TRUE(awaitChannelsNotice(watcher_));
    ASSERT_TRUE(waitForList([](const auto& l) { return l.size() == 6; }));
    const TChannelRec added = channels()[4];
    EXPECT_EQ(added.devicename, "Плата 'Б'");
    EXPECT_TRUE(added.deviceactive);

    ASSERT_TRUE(sim_->renameChannel("CH2", "Приёмная").ok);
    ASSERT_TRUE(waitForList([](const auto& l) { return l[1].channelusername == "Приёмная"; }));
    EXPECT_EQ(channels().size(), 6u);

    // A removed device's rows stay, inactive and with an unknown line.
    ASSERT_TRUE(sim_->removeDevice("Плата 'Б'").ok);
    ASSERT_TRUE(waitForList([](const auto& l) { return l.size() == 6 && !l[4].deviceactive; }));
    EXPECT_EQ(channels()[4].LineState, 3);
    EXPECT_EQ(channels()[5].LineState, 3);
    EXPECT_TRUE(channels()[0].deviceactive);

    // A device no longer in use counts as gone; back in use, its rows come back.
    ASSERT_TRUE(sim_->setDeviceFlags(kDevice, 0).ok);
    ASSERT_TRUE(waitForList([](const auto& l) { return !l[0].deviceactive; }));
    ASSERT_TRUE(sim_->setDeviceFlags(kDevice, 2).ok);
    ASSERT_TRUE(
        waitForList([](const auto& l) { return l[0].deviceactive && l[0].LineState == 1; }));
    EXPECT_EQ(channels().size(), 6u);
}

TEST_F(ChannelListTest, LineOffAndOnAreNoticedByThePoll) {
    ASSERT_TRUE(sim_->line("CH3", false).ok);
    EXPECT_TRUE(awaitChannelsNotice(watcher_));
    EXPECT_EQ(channel("CH3").LineState, 0);
    ASSERT_TRUE(sim_->handset("CH4", true).ok);
    EXPECT_TRUE(awaitChannelsNotice(watcher_));
    EXPECT_EQ(channel("CH4").LineState, 2);
    ASSERT_TRUE(sim_->line("CH3", true).ok);
    EXPECT_TRUE(awaitChannelsNotice(watcher_));
    EXPECT_EQ(channel("CH3").LineState, 1);
}

TEST_F(ChannelListTest, LinkingAProgramChecksTheChannelTheLineAndTheProgram) {
    const int prg = addProgram("Приветствие", QByteArray());
    struct Case {
        const char* what;
        QString hard;
        int32_t program;
        int32_t expected;
    };
    ASSERT_TRUE(sim_->line("CH2", false).ok);
    ASSERT_TRUE(waitForList([](const auto& l) { return l[1].LineState == 0; }));
    const std::vector<Case> cases = {
        {"unknown channel", "CH9", prg, errBadDeviceChannel},
        {"no line to link on", "CH2", prg, errNoLine},
        {"unlinking needs no line", "CH2", -1, successCode(rqSetChannelPrg)},
        {"no such program", "CH1", prg + 100, errNoProgram},
        {"linked", "CH1", prg, successCode(rqSetChannelPrg)},
    };
    for (const Case& c : cases) {
        const QByteArray r = ask(channelRequest(rqSetChannelPrg, kDevice, c.hard, c.program));
        EXPECT_EQ(wire::getI32(r, 5), c.expected) << c.what;
    }
    EXPECT_TRUE(awaitChannelsNotice(watcher_));
    const TChannelRec ch1 = channel("CH1");
    EXPECT_EQ(ch1.programcode, prg);
    EXPECT_EQ(ch1.PrgName, "Приветствие");

    // A channel whose program runs cannot be relinked.
    exec("update channellist set secretaryactive='true' where channelhardname='CH1'");
    // (request 5 would repair the flag from the slots, so request 11 goes first)
    const QByteArray busy = ask(channelRequest(rqSetChannelPrg, kDevice, "CH1", -1));
    EXPECT_TRUE(reply::isError(busy, errChannelBusy)) << reply::describe(busy).toStdString();
    EXPECT_FALSE(channel("CH1").secretaryactive);
}

}  // namespace
}  // namespace channeltest
