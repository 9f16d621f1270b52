#pragma once
// Local time without a look at the zone file at every conversion. With TZ unset, the C library
// checks /etc/localtime (a stat) each time Qt converts a time to or from local time, thousands
// of times in a call of the service. TZ=":/etc/localtime" names the same zone, the one the
// system uses, and the C library then reads the file once: every local time, daylight saving
// included, stays as it was. A change of the system's zone counts from the next start, as it
// does for a TZ set by hand.

namespace localzone {

// Names the system's zone in TZ when nothing sets TZ and the system has a zone file. Called
// first thing in main, before any thread starts (it changes the environment).
void readOnce();

}  // namespace localzone
