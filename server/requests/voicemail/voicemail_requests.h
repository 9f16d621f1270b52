#pragma once
// Requests 28 (the voice-mail list), 29 (one chunk of a message's sound) and 35
// (deleting messages). With right 14 a console reaches every message; with right
// 15 alone only the logged-in user's own.

class RequestTable;
class SecretaryService;

void registerVoiceMailRequests(RequestTable& table, SecretaryService& service);
