#include "page_factory.h"

#include "event_log_page.h"
#include "report_page.h"

ConsolePage* makeConsolePage(TaskPage page, PageHost& host) {
    switch (page) {
        case TaskPage::Report:
            return new ReportPage(host);
        case TaskPage::EventLog:
            return new EventLogPage(host);
        case TaskPage::ChannelList:
        case TaskPage::Programs:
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
