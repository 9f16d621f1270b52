#pragma once
// What the programs page's tests share: prompt files in a folder of their own, an
// algorithm and a menu tree that name them, and a look at what a folder holds.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "flowchart/test_support.h"
#include "menu_tree.h"
#include "wave/wave_header.h"

namespace programstest {

// A mono 8-bit 11025 Hz prompt of `samples` bytes, each `fill`.
inline QByteArray prompt(int samples, char fill) {
    return TWaveHeader::forData(WaveFormatEx::pcmMono(wave::kPromptRate, wave::kPromptBits),
                                static_cast<uint32_t>(samples))
               .toBytes() +
           QByteArray(samples, fill);
}

// Writes `bytes` to `path`, making its folder; the path.
inline QString writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and folder below `dir`, relative to it, sorted.
inline QStringList contents(const QString& dir) {
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        out << QDir(dir).relativeFilePath(it.next());
    }
    out.sort();
    return out;
}

// Sets a block's parameter (1 to 4).
inline void setParam(flowchart::Diagram& d, int block, int param, const QString& value) {
    d.setParamValue(block, param - 1, value);
}

// An algorithm that answers, plays `first`, asks for a key, and in its yes branch records a
// message with `greeting` as the greeting and plays `second`.
inline flowchart::Diagram promptAlgorithm(const QString& first, const QString& greeting,
                                          const QString& second) {
    using flowchart::testing::append;
    flowchart::Diagram d = flowchart::testing::startDiagram();
    append(d, -1, brMain, opWaitRing);
    setParam(d, append(d, -1, brMain, opPlayFile), 1, first);
    const int input = append(d, -1, brMain, opInputUntilKey);
    const int fork = append(d, -1, brMain, opIfEqual);
    setParam(d, fork, 1, d.CmdArray[input].Params[0].Value);
    setParam(d, fork, 2, QStringLiteral("1"));
    const int record = append(d, fork, brYes, opRecordVoiceMail);
    setParam(d, record, 1, QStringLiteral("tulpo"));
    setParam(d, record, 2, greeting);
    setParam(d, append(d, fork, brNo, opPlayFile), 1, second);
    flowchart::ArrangeCommands(d);
    return d;
}

// A tree of a main menu with a prompt, a common menu below it with another, and the
// voice-mail record level with its greeting; every other prompt field empty.
inline menu::MenuTree promptTree(const QString& main, const QString& common,
                                 const QString& greeting) {
    menu::MenuTree t;
    const menu::TNodeId root = t.addLevel(0, QStringLiteral("Главное меню"), menu::mlMainMenu);
    const menu::TNodeId sub = t.addLevel(root, QStringLiteral("Подменю 1"), menu::mlCommonMenu);
    const menu::TNodeId rec =
        t.addLevel(root, QStringLiteral("Записать ГС"), menu::mlVoiceMailRecord);
    t.levelOf(root)->AudioFile = main;
    t.levelOf(sub)->AudioFile = common;
    t.levelOf(rec)->AudioFile = main;
    t.levelOf(rec)->GreetingFile = greeting;
    t.levelOf(rec)->Login = QStringLiteral("tulpo");
    // The main menu's "1" leads to the submenu.
    t.levelOf(root)->Actions.insert(t.levelOf(root)->Actions.begin(),
                                    menu::NewAction(menu::akGoToMenu, QStringLiteral("1")));
    t.levelOf(root)->Actions.front().Params[0].Value = QString::number(sub);
    t.levelOf(root)->ActionCount = static_cast<int32_t>(t.levelOf(root)->Actions.size());
    return t;
}

}  // namespace programstest
