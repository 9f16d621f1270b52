// For the tests of the shared settings file: a program that saves it while others do, as the
// console and the audio editor do, or that holds its lock as a program in the middle of a
// save does.
//   shared_settings_saver save FILE NAME ROUNDS       once a line comes on standard input,
//                                                     saves NAME_1 ... NAME_ROUNDS through
//                                                     IniSettings, each by a save of its own
//   shared_settings_saver qsettings FILE NAME ROUNDS  the same through QSettings
//   shared_settings_saver hold FILE                   takes the lock a save of FILE takes,
//                                                     says "held" on standard output and keeps
//                                                     it until standard input ends
// Exit status 0 when done, 1 when a save failed (the reason on standard error), 2 for a wrong
// command line.

#include <QCoreApplication>
#include <QLockFile>
#include <QSettings>
#include <cstdio>
#include <iostream>
#include <string>

#include "settings/ini_settings.h"

namespace {

bool saveByIniSettings(const QString& file, const QString& name, int rounds) {
    IniSettings settings(file);
    for (int round = 1; round <= rounds; ++round) {
        settings.setValue(name + QLatin1Char('_') + QString::number(round), round);
        if (const wholefile::Result saved = settings.save(); !saved) {
            std::fprintf(stderr, "round %d: %s\n", round, qPrintable(saved.error));
            return false;
        }
    }
    return true;
}

bool saveByQSettings(const QString& file, const QString& name, int rounds) {
    QSettings settings(file, QSettings::IniFormat);
    for (int round = 1; round <= rounds; ++round) {
        settings.setValue(name + QLatin1Char('_') + QString::number(round), round);
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            std::fprintf(stderr, "round %d: QSettings status %d\n", round, int(settings.status()));
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    std::string line;
    if (args.size() == 3 && args[1] == QLatin1String("hold")) {
        QLockFile lock(args[2] + QStringLiteral(".lock"));
        if (!lock.tryLock(0)) {
            return 1;
        }
        std::printf("held\n");
        std::fflush(stdout);
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    bool counted = false;
    const int rounds = args.size() == 5 ? args[4].toInt(&counted) : 0;
    if (!counted || (args[1] != QLatin1String("save") && args[1] != QLatin1String("qsettings"))) {
        return 2;
    }
    std::getline(std::cin, line);
    const bool saved = args[1] == QLatin1String("save")
                           ? saveByIniSettings(args[2], args[3], rounds)
                           : saveByQSettings(args[2], args[3], rounds);
    return saved ? 0 : 1;
}
