#pragma once
// The settings file of the console and the audio editor ("Porterly Velmor.ini" in the user's
// configuration folder), in the form of Qt's INI files, in which both programs, and their
// earlier versions, wrote it through QSettings.
//
// It is read once, when the object is made: what a cut save of it left is settled first
// (files/leftovers.h), the file is opened without waiting and read from its descriptor only
// when it is a regular file (files/read_regular.h), and its bytes are parsed by QSettings, which
// knows every form that writer gives a value, from a private copy. It is saved through the
// whole-file writer, never through QSettings: QSettings saves through QSaveFile, which in
// Qt 6.4 renames a file that a full disk cut short into place, and the settings are gone. A save
// changes only the lines of the values it sets (ini_text.h), so that the other program's values
// and what the user wrote by hand stay; it holds the writer's lock on the file itself (flock(),
// which goes with its program however it ends, and knows no clock) from reading the file, once
// settled, to replacing it, so that a save of the other program never comes in between and is
// lost.

#include <QMap>
#include <QString>
#include <QVariant>

#include "files/whole_file.h"

class IniSettings {
public:
    explicit IniSettings(const QString& path);

    QString fileName() const { return path_; }
    // Why the file could not be read when the object was made (no regular file, such as a
    // FIFO, which is never waited on; or the system's reason), to show the user; empty when it
    // was read or is not there. Nothing of it is read then.
    QString readError() const { return readError_; }
    bool contains(const QString& name) const { return values_.contains(name); }
    QVariant value(const QString& name, const QVariant& fallback = {}) const {
        return values_.value(name, fallback);
    }
    // A value of the [General] section for this run (true or false, a whole number, a number
    // or a text); save() stores it.
    void setValue(const QString& name, const QVariant& value);
    // Stores the values set since the last save that succeeded. When it fails (with the
    // system's reason, or because another program went on saving the file for 10 s of the
    // clock's time) the file is as it was, and the values hold for this run and go into the
    // next save.
    wholefile::Result save();

private:
    QString path_;
    QString readError_;
    QMap<QString, QVariant> values_;   // as read, and as set since
    QMap<QString, QVariant> unsaved_;  // set since the last save
};

// The file of the console and the editor: "Porterly Velmor.ini" in the user's configuration
// folder, where QSettings keeps the user's settings of "Porterly Velmor".
QString consoleSettingsPath();

// What the console and the editor show when their settings could not be read at start.
QString settingsNotReadText(const QString& path, const QString& reason);

// What the console and the editor show when their settings could not be saved.
QString settingsNotSavedText(const QString& path, const QString& reason);
