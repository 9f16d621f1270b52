/*
 * Turns a TaskPage value into a newly allocated page widget for the main window, and hands every
 * page the same PageHost.
 */
#include "page_factory.h"

#include "channel_list_page.h"
#include "event_log_page.h"
#include "own_user_page.h"
#include "programs_page.h"
#include "report_page.h"
#include "roles_page.h"
#include "server_settings_page.h"
#include "users_page.h"
#include "voicemail_page.h"

ConsolePage* makeConsolePage(TaskPage page, PageHost& host) {
    switch (page) {
        case TaskPage::Report:
            return new ReportPage(host);
        case TaskPage::EventLog:
            return new EventLogPage(host);
        case TaskPage::Users:
            return new UsersPage(host);
        case TaskPage::OwnUser:
            return new OwnUserPage(host);
        case TaskPage::Roles:
            return new RolesPage(host);
        case TaskPage::ChannelList:
            return new ChannelListPage(host);
        case TaskPage::ServerSettings:
            return new ServerSettingsPage(host);
        case TaskPage::Programs:
            return new ProgramsPage(host);
        case TaskPage::VoiceMail:
            return new VoiceMailPage(host);
        // TaskPage::None has no widget. It breaks out so the function ends with null, as does any
        // value the switch does not list.
        case TaskPage::None:
            break;
    }
    return nullptr;
}
