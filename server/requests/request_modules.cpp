/*
 * Wires every request module into one table. Each module gets the service's stores, reply workers
 * and directories it needs as a bundle, then adds its own handlers.
 */
#include "requests/request_modules.h"

#include "db/stores.h"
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
    Stores& stores = service.stores();
    ReplyWorkers& readers = service.replyWorkers();
    users::registerHandlers(table, {stores.users, readers, service.loginGate()});
    registerEventLogRequests(table, readers);
    voicemail::registerHandlers(table, {stores.voiceMail, readers, service.voiceMailDir()});
    registerSettingsRequests(table, service);
    registerProgramRequests(
        table, {stores.programs, stores.channels, stores.schedules, readers, service.audioDir()});
    // Channel requests are added only when the service has a channel manager; without one, those
    // codes get no handler from this function.
    if (service.channels()) {
        channels::registerHandlers(table, *service.channels());
    }
    // The reload callback and the bindings capture the service by reference, so the service must
    // outlive every use of the table's handlers.
    plans::registerHandlers(table, {stores.schedules, stores.programs, service.CritSec(),
                                    [&service] { service.LoadPlans(); }});
}
