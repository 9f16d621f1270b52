// For the tests of saves killed at every step (files/testing/crash_points.c): one save or
// one settle of a file, as the programs make them.
//   crash_writer replace FILE CONTENT   saves the bytes of the file CONTENT as FILE
//   crash_writer inplace FILE CONTENT   the same, written in place, as by a user who cannot
//                                       give a new file the old one's owner
//   crash_writer new FILE CONTENT       makes FILE, which must not be there
//   crash_writer settle FILE            settles what earlier writers of FILE left
//   crash_writer sweep FILE             starts the sweep of FILE's folder, as the desktop
//                                       programs do when they open FILE, and ends at once
// Exit status 0 when done, 1 when the save failed (the reason on standard error), 2 for a
// wrong command line.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstdio>

#include "files/folder_sweeps.h"
#include "files/leftovers.h"
#include "files/system_calls.h"
#include "files/whole_file.h"

int main(int argc, char* argv[]) {
    if (argc < 3) {
        return 2;
    }
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const QString file = QFile::decodeName(argv[2]);
    if (kind == QLatin1String("sweep")) {
        wholefile::clearDeadSavesBeside(file);
        return 0;
    }
    if (kind == QLatin1String("settle")) {
        const wholefile::Cleared cleared = wholefile::settle(file);
        return cleared.failed.isEmpty() && cleared.notPutBack.isEmpty() ? 0 : 1;
    }
    QFile content(QFile::decodeName(argc > 3 ? argv[3] : ""));
    if (argc != 4 || !content.open(QIODevice::ReadOnly)) {
        return 2;
    }
    wholefile::Options options;
    if (kind == QLatin1String("inplace")) {
        wholefile::systemCalls().fchown = [](int, uid_t, gid_t) {
            errno = EPERM;
            return -1;
        };
    } else if (kind == QLatin1String("new")) {
        options.replaceExisting = false;
    } else if (kind != QLatin1String("replace")) {
        return 2;
    }
    const wholefile::Result saved = wholefile::write(file, content.readAll(), options);
    if (!saved) {
        std::fprintf(stderr, "%s\n", saved.error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
