#pragma once
// File names that come from a program or the database are bare names inside one folder.

#include <QString>

// True for a name without folder parts, control characters or "." and ".." alone.
bool isBareFileName(const QString& name);

// The path of `name` inside `folder`, or an empty text when the name is not bare. A file
// whose name differs from `name` only in case is taken when no exact one exists.
QString pathInFolder(const QString& folder, const QString& name);
