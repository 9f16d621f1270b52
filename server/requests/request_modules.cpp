#include "requests/request_modules.h"

#include "host/secretary_service.h"
#include "protocol/request_table.h"

void registerRequestHandlers(RequestTable& table, SecretaryService& service) {
    (void)table;
    (void)service;
}
