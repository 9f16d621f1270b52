#pragma once
// The folder the audio editor's benchmarks work in: "--dir FOLDER", or a new
// temporary folder, removed at the end unless "--keep" is given.

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

struct BenchFolder {
    explicit BenchFolder(const QStringList& args) {
        const int dirArg = args.indexOf("--dir");
        if (dirArg > 0 && dirArg + 1 < args.size()) {
            path = args[dirArg + 1];
            return;
        }
        temp = std::make_unique<QTemporaryDir>();
        temp->setAutoRemove(!args.contains("--keep"));
        path = temp->path();
    }
    QString path;
    std::unique_ptr<QTemporaryDir> temp;
};
