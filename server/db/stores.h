#pragma once
// Every store on one connection: the service thread has one set, each reply worker
// another on its own connection.

#include <vector>

#include "db/channels_store.h"
#include "db/events_store.h"
#include "db/programs_store.h"
#include "db/schedules_store.h"
#include "db/users_store.h"
#include "db/voice_mail_store.h"

struct Stores {
    explicit Stores(const DbConnection& c)
        : users(c), programs(c), channels(c), schedules(c), voiceMail(c), events(c) {}

    // The queries of every store, for the check of a lost MS SQL Server connection.
    std::vector<TMyQuery*> queries() {
        return {&users.query(),     &programs.query(),  &channels.query(),
                &schedules.query(), &voiceMail.query(), &events.query()};
    }

    UsersStore users;
    ProgramsStore programs;
    ChannelsStore channels;
    SchedulesStore schedules;
    VoiceMailStore voiceMail;
    EventsStore events;
};
