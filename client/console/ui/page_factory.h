#pragma once
// Makes the widget of each page of the main window.

#include "page_host.h"

// The page for `page`; null for TaskPage::None.
ConsolePage* makeConsolePage(TaskPage page, PageHost& host);
