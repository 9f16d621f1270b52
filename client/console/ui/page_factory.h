#pragma once
// Makes the widget of each page of the main window.

#include "page_host.h"

// The page for `page`, or null while it has no widget of its own (the main
// window then shows a placeholder).
ConsolePage* makeConsolePage(TaskPage page, PageHost& host);
