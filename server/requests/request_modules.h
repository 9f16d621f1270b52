#pragma once
// Registers the handlers of every request module with the console port's
// request table. Each module adds one call here.

class RequestTable;
class SecretaryService;

void registerRequestHandlers(RequestTable& table, SecretaryService& service);
