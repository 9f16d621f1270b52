#pragma once
// What porterly sets on its application before its first window, in one place, so that a
// test builds the console as the program does: tool tips after 200 ms that stay up a minute,
// drawn by the console's hint window, Qt's own dialogs in Russian, and every window kept on
// its screen.

class QApplication;
class HintFilter;

// Returns the hint filter, which lives as long as `app`.
HintFilter* prepareConsoleApplication(QApplication& app);
