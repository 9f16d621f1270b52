#include "requests/request_modules.h"

#include "db/service_database.h"
#include "host/secretary_service.h"
#include "protocol/request_table.h"
#include "requests/channels/channel_requests.h"
#include "requests/eventlog/eventlog_requests.h"
#include "requests/plans/plan_requests.h"
#include "requests/programs/programs_requests.h"
#include "requests/settings/settings_requests.h"
#include "requests/users/user_requests.h"
#include "requests/voicemail/voicemail_requests.h"

void registerRequestHandlers(RequestTable& table, SecretaryService& service) {
    ServiceDatabase& database = service.database();
    users::registerHandlers(
        table, {service.MyQuery(), database.isMsSql() ? database.adoConnectionName()
                                                      : database.localConnectionName()});
    registerEventLogRequests(table, service);
    registerVoiceMailRequests(table, service);
    registerSettingsRequests(table, service);
    registerProgramRequests(table, service);
    if (service.channels()) {
        channels::registerHandlers(table, *service.channels());
    }
    plans::registerHandlers(
        table, {service.MyQuery(), service.CritSec(), [&service] { service.LoadPlans(); }});
}
