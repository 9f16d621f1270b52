// Times the saves the programs make, each in an empty folder and in a folder of 50,000 files,
// taken in turns: a prompt upload (the service), a save of the audio editor, an export of a
// menu tree (the console), and beside them Qt's QSaveFile writing the same bytes. Goal: a save
// beside 50,000 files takes at most twice its time beside none.
//
//   save_bench [--dir FOLDER] [--files N] [--saves N]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "files/folder_sweeps.h"
#include "program_transfer.h"
#include "requests/programs/prompt_files.h"
#include "sample_trees.h"
#include "wav_file.h"

namespace {

int argValue(const QStringList& args, const QString& name, int otherwise) {
    const int at = args.indexOf(name);
    return at > 0 && at + 1 < args.size() ? args[at + 1].toInt() : otherwise;
}

QString argText(const QStringList& args, const QString& name) {
    const int at = args.indexOf(name);
    return at > 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

struct Kind {
    const char* name;
    QString file;  // the name saved in each folder
    std::function<bool(const QString& path)> save;
};

double percentile(std::vector<double> ms, double p) {
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(p * double(ms.size())))];
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int files = argValue(args, "--files", 50000);
    const int saves = argValue(args, "--saves", 200);
    QTemporaryDir temp(argText(args, "--dir").isEmpty()
                           ? QDir::tempPath() + "/save_bench-XXXXXX"
                           : argText(args, "--dir") + "/save_bench-XXXXXX");
    const QString empty = temp.filePath("empty");
    const QString full = temp.filePath("full");
    QDir().mkpath(empty);
    QDir().mkpath(full);
    for (int i = 0; i < files; ++i) {
        QFile f(QDir(full).filePath(QString::asprintf("Audio_File_%010X.wav", i)));
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot fill %s\n", qPrintable(full));
            return 1;
        }
    }

    const QByteArray prompt(16 * 1024, '\x80');
    const WaveFormatEx format = WaveFormatEx::pcmMono(11025, 16);
    const QByteArray samples(11025 * 2, '\x10');
    const menu::MenuTree tree = menu::sample::chainTree(50);
    const std::vector<Kind> kinds = {
        {"prompt upload (service)", "Audio_File_00FFFFFFFF.wav",
         [&](const QString& path) { return bool(programs::writePromptFile(path, prompt)); }},
        {"audio editor save", "prompt.wav",
         [&](const QString& path) {
             return sonalet::writeWaveFile(path, format, samples.constData(), samples.size(),
                                           nullptr);
         }},
        {"menu tree export (console)", "menu.mnu",
         [&](const QString& path) { return programfile::ExportTree(path, tree).isEmpty(); }},
        {"QSaveFile, the same bytes as the upload", "qsavefile.wav",
         [&](const QString& path) {
             QSaveFile f(path);
             return f.open(QIODevice::WriteOnly) && f.write(prompt) == prompt.size() && f.commit();
         }},
    };

    std::printf("%d saves of each kind in each folder, taken in turns; %d files in the full one\n",
                saves, files);
    std::printf("%-40s %12s %12s %12s %12s %8s\n", "save", "empty p50", "full p50", "empty p90",
                "full p90", "ratio");
    bool within = true;
    for (const Kind& kind : kinds) {
        std::vector<double> times[2];
        const QString paths[2] = {QDir(empty).filePath(kind.file), QDir(full).filePath(kind.file)};
        // A first save in each folder, untimed: the desktop programs' sweep of a folder they
        // first save into runs then, on a thread of its own.
        for (const QString& path : paths) {
            kind.save(path);
        }
        wholefile::waitForFolderSweeps();
        for (int i = 0; i < saves; ++i) {
            for (int f = 0; f < 2; ++f) {
                QElapsedTimer clock;
                clock.start();
                if (!kind.save(paths[f])) {
                    std::fprintf(stderr, "%s failed in %s\n", kind.name, qPrintable(paths[f]));
                    return 1;
                }
                times[f].push_back(double(clock.nsecsElapsed()) / 1e6);
            }
        }
        const double ratio = percentile(times[1], 0.5) / percentile(times[0], 0.5);
        within = within && ratio <= 2.0;
        std::printf("%-40s %9.3f ms %9.3f ms %9.3f ms %9.3f ms %8.2f\n", kind.name,
                    percentile(times[0], 0.5), percentile(times[1], 0.5), percentile(times[0], 0.9),
                    percentile(times[1], 0.9), ratio);
    }
    std::printf("goal (full / empty <= 2 for each): %s\n", within ? "met" : "NOT met");
    return within ? 0 : 1;
}
