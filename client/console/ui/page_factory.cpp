#include "page_factory.h"

#include "voicemail_page.h"

ConsolePage* makeConsolePage(TaskPage page, PageHost& host) {
    switch (page) {
        case TaskPage::VoiceMail:
            return new VoiceMailPage(host);
        case TaskPage::ChannelList:
        case TaskPage::Programs:
        case TaskPage::Report:
        case TaskPage::EventLog:
        case TaskPage::Users:
        case TaskPage::OwnUser:
        case TaskPage::Roles:
        case TaskPage::ServerSettings:
        case TaskPage::None:
            break;
    }
    return nullptr;
}
