#include "page_factory.h"

#include "programs_page.h"

ConsolePage* makeConsolePage(TaskPage page, PageHost& host) {
    switch (page) {
        case TaskPage::Programs:
            return new ProgramsPage(host);
        case TaskPage::ChannelList:
        case TaskPage::Report:
        case TaskPage::EventLog:
        case TaskPage::VoiceMail:
        case TaskPage::Users:
        case TaskPage::OwnUser:
        case TaskPage::Roles:
        case TaskPage::ServerSettings:
        case TaskPage::None:
            break;
    }
    return nullptr;
}
