#pragma once
// A site as after months of work, for the console's tests of windows: the service's settings
// and the records of its database with the longest values they take, and the console brought
// to show them.

#include <QByteArray>
#include <QString>

#include "console_fixture.h"

namespace guitest {

// The settings of the site's service: a database server it used before, its names as long
// as their fields take (100, 50 and 20 characters), and local tables now, so that the
// server's fields are greyed.
QByteArray siteSettings();

// A note as long as a note takes (50 characters), of the widest letter.
inline const QString kWidestNote(50, QChar(u'Ж'));

// What a site holds after months of work, each name and note as long as its field takes
// (30 and 50 characters): a program on a channel with a name of its own and two
// schedules, programs and subroutines, roles, users, a call's events and voice messages;
// and a channel of a card no longer in the recorder whose names are as long as they are
// (36 characters each), a role and a user whose names and note are all of wide capitals.
void fillSite(harness::TestService& service);

// The page shown asked for its records again, as "Обновить" of its menu does.
void reload(TMainForm& form);

// The event log's rows of today, as a user asks for them through the filter.
void showEventLog(ConsoleFixture& fx);

// The console logged in to a site filled as after months of work, its event log showing
// today's rows.
void openFilledSite(ConsoleFixture& fx);

}  // namespace guitest
