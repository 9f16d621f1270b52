#pragma once
// The channel requests: switch a channel's program on (2) and off (4), the channel
// list (5) and linking a program to a channel (11).

class ChannelEngine;
class RequestTable;

namespace channels {

void registerHandlers(RequestTable& table, ChannelEngine& engine);

}  // namespace channels
