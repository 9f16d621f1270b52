#include "page_factory.h"

ConsolePage* makeConsolePage(TaskPage page, PageHost& host) {
    (void)host;
    switch (page) {
        case TaskPage::ChannelList:
        case TaskPage::Programs:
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
