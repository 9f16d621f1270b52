// For the tests of the shared settings file: a program that saves it while others do, as the
// console and the audio editor do, or that is in the middle of a save of it.
//   shared_settings_saver save FILE NAME ROUNDS   once a line comes on standard input, saves
//                                                 NAME_1 ... NAME_ROUNDS through IniSettings,
//                                                 each by a save of its own
//   shared_settings_saver hold FILE               opens a save of FILE (and so takes its lock),
//                                                 says "held" on standard output and keeps it
//                                                 until standard input ends
//   shared_settings_saver colleague FILE NAME VALUE
//                                                 saves NAME=VALUE through IniSettings as a
//                                                 colleague does, who may write the file but not
//                                                 give it away: in place
// Exit status 0 when done, 1 when a save failed (the reason on standard error), 2 for a wrong
// command line.

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

#include "files/system_calls.h"
#include "files/whole_file.h"
#include "settings/ini_settings.h"

namespace {

bool saved(const wholefile::Result& result, int round) {
    if (!result) {
        std::fprintf(stderr, "round %d: %s\n", round, qPrintable(result.error));
    }
    return result.ok();
}

bool saveByIniSettings(const QString& file, const QString& name, int rounds) {
    IniSettings settings(file);
    for (int round = 1; round <= rounds; ++round) {
        settings.setValue(name + QLatin1Char('_') + QString::number(round), round);
        if (!saved(settings.save(), round)) {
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
        wholefile::Writer save(args[2]);
        if (!save.open()) {
            return 1;
        }
        std::printf("held\n");
        std::fflush(stdout);
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    if (args.size() == 5 && args[1] == QLatin1String("colleague")) {
        wholefile::systemCalls().fchown = [](int, uid_t, gid_t) {
            errno = EPERM;
            return -1;
        };
        IniSettings settings(args[2]);
        settings.setValue(args[3], args[4]);
        return saved(settings.save(), 1) ? 0 : 1;
    }
    bool counted = false;
    const int rounds = args.size() == 5 ? args[4].toInt(&counted) : 0;
    if (!counted || args[1] != QLatin1String("save")) {
        return 2;
    }
    std::getline(std::cin, line);
    return saveByIniSettings(args[2], args[3], rounds) ? 0 : 1;
}
