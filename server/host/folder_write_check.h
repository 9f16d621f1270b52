#pragma once
// Whether the service can make a file in one of its folders, asked before it relies on it:
// a folder it cannot write loses what it would keep there (a caller's message, a prompt).

#include <QString>

// Empty when a file can be made in `folder`, written and removed again (a hidden one, gone
// at once); else why not, as the system says it ("Permission denied", "No space left on
// device").
QString whyNoFileIn(const QString& folder);
