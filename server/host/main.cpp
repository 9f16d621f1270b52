// secretaryd: the automatic telephone attendant's service.
//   secretaryd --dir DIR              run in the foreground on the service folder DIR
//   secretaryd install --dir DIR      register the systemd unit for DIR, run as its own
//                                     user (created when missing), which gets DIR; a DIR
//                                     that is not there, or an empty one made for it, is
//                                     made ready to run, any other that is no service
//                                     folder is refused; needs root
//   secretaryd uninstall              stop the service when it runs and remove the unit;
//                                     the user and DIR stay; needs root; with no unit
//                                     installed it says so and succeeds (status 0), as
//                                     what was asked for holds
//   secretaryd start                  start the service unless it runs already
// A switch may also be written with a "/" before it and in any case ("/install"), as the
// original service's switches were.
// Exit status: 0 after an orderly stop or a switch done, 1 when the start-up or a switch
// failed (the reason on standard error), 2 for a wrong command line (the reason and the
// usage on standard error; nothing is run).

#include <sys/socket.h>
#include <unistd.h>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <optional>

#include "files/file_size_signal.h"
#include "host/secretary_service.h"
#include "host/systemd_unit.h"
#include "log/exception_log.h"
#include "time/local_zone.h"

namespace {

int g_signalFds[2] = {-1, -1};

void onSignal(int) {
    const char b = 1;
    [[maybe_unused]] auto n = ::write(g_signalFds[1], &b, 1);
}

// One line on standard error, named as the program's.
void err(const QString& text) {
    std::fprintf(stderr, "secretaryd: %s\n", text.toLocal8Bit().constData());
}

// A wrong command line: the reason and the usage on standard error, and status 2.
int refuse(const QCommandLineParser& parser, const QString& reason) {
    err(reason);
    std::fprintf(stderr, "\n%s", parser.helpText().toLocal8Bit().constData());
    return 2;
}

void say(const QStringList& lines) {
    for (const QString& line : lines) {
        std::printf("%s\n", line.toLocal8Bit().constData());
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    files::ignoreFileSizeSignal();
    localzone::readOnce();
    ServiceApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("secretaryd"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Автосекретарь Velmor: служба.\n"
        "  secretaryd --dir DIR          runs the service on the folder DIR until SIGTERM or\n"
        "                                SIGINT\n"
        "  secretaryd install --dir DIR  installs the systemd unit SecretaryVelmor for DIR, as\n"
        "                                root (DIR is made ready to run when it is not there,\n"
        "                                or is an empty folder made for it)\n"
        "  secretaryd uninstall          stops and removes the unit, as root (with no unit\n"
        "                                installed it says so, status 0)\n"
        "  secretaryd start              starts the unit unless it runs\n"
        "A switch may also be written /install, /uninstall, /start, in any case.\n"
        "Exit status: 0 stopped as asked or done, 1 the start-up or the switch failed (the\n"
        "reason on standard error and in DIR/service.log), 2 a wrong command line."));
    const QCommandLineOption help = parser.addHelpOption();
    parser.addOption({QStringLiteral("dir"),
                      QStringLiteral("The service folder (to run the service and to install)."),
                      QStringLiteral("DIR")});
    parser.addPositionalArgument(QStringLiteral("switch"),
                                 QStringLiteral("Optional: install, uninstall or start."),
                                 QStringLiteral("[install|uninstall|start]"));
    // Everything is checked before anything runs: a misspelt switch never runs the service.
    if (!parser.parse(QCoreApplication::arguments())) {
        return refuse(parser, parser.errorText());
    }
    if (parser.isSet(help)) {
        parser.showHelp(0);
    }
    const QStringList words = parser.positionalArguments();
    const std::optional<QString> found = systemd_unit::findSwitch(words);
    // "install /srv/x": the folder given without the switch that names it.
    if (!found && words.size() == 2 && !parser.isSet(QStringLiteral("dir")) &&
        systemd_unit::findSwitch({words[0]}) == QLatin1String("install")) {
        return refuse(parser, QStringLiteral("--dir is missing before %1: the service folder is "
                                             "given as install --dir DIR.")
                                  .arg(words[1]));
    }
    if (!found) {
        return refuse(parser, QStringLiteral("not a switch: ") + words.join(QLatin1Char(' ')));
    }
    const QString sw = *found;
    const QString dir = parser.value(QStringLiteral("dir"));
    const bool install = sw == QLatin1String("install");
    if ((sw.isEmpty() || install) && dir.isEmpty()) {
        return refuse(parser, QStringLiteral("--dir DIR is required (the service folder)."));
    }

    if (sw == QLatin1String("uninstall")) {
        QString error;
        QStringList done;
        const bool ok = systemd_unit::uninstall(&error, &done);
        say(done);
        if (!ok) {
            err(error);
            return 1;
        }
        return 0;
    }
    if (sw == QLatin1String("start")) {
        if (!systemd_unit::serviceIsActive() && !systemd_unit::startService()) {
            err(QStringLiteral("the service could not be started (systemctl start %1 "
                               "failed).")
                    .arg(QString::fromLatin1(systemd_unit::kUnitName)));
            return 1;
        }
        return 0;
    }

    // "install" makes a folder that is not there.
    if (install ? QFileInfo::exists(dir) && !QFileInfo(dir).isDir() : !QFileInfo(dir).isDir()) {
        err(QStringLiteral("no such folder: ") + dir);
        return 2;
    }
    if (install) {
        QString error;
        QStringList done;
        const bool ok = systemd_unit::install(QCoreApplication::applicationFilePath(),
                                              QDir(dir).absolutePath(), &error, &done);
        say(done);
        if (!ok) {
            err(error);
            return 1;
        }
        return 0;
    }

    SecretaryService service(dir);
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) == 0) {
        auto* notifier = new QSocketNotifier(g_signalFds[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&service] {
            char b;
            [[maybe_unused]] auto n = ::read(g_signalFds[0], &b, 1);
            service.requestStop();
        });
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }
    return service.run();
}
