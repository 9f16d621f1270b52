#include "page_factory.h"

#include "channel_list_page.h"
#include "programs_page.h"
#include "server_settings_page.h"

ConsolePage* makeConsolePage(TaskPage page, PageHost& host) {
    switch (page) {
        case TaskPage::ChannelList:
            return new ChannelListPage(host);
        case TaskPage::ServerSettings:
            return new ServerSettingsPage(host);
        case TaskPage::Programs:
            return new ProgramsPage(host);
        case TaskPage::Report:
        case TaskPage::EventLog:
        case TaskPage::VoiceMail:
        case TaskPage::Users:
        case TaskPage::OwnUser:
        case TaskPage::Roles:
        case TaskPage::None:
            break;
    }
    return nullptr;
}
