#pragma once
// The verbs of the velmor-sim tool, run against a simulated recorder:
//   status
//   ring CH [--caller NUMBER] [--rings N]
//   keys CH DIGITS
//   hangup CH
//   handset CH up|down
//   line CH on|off
//   dial-answer PATTERN answer|busy|noanswer
//   record-source CH SAMPLES       (the tool sends the file's 16-bit samples, base64)
//   device add NAME [CHANNELS [FLAGS]] | remove NAME | rename NAME NEWNAME
//          | rename-channel CH DISPLAYNAME | flags NAME FLAGS
//   journal CH
//   played CH                      (writes the WAV file into the service folder)

#include <QString>
#include <QStringList>

#include "sim/simulated_recorder.h"

namespace sim {

// The usage text printed by the tool.
QString commandUsage();

// Runs one command; `serviceDir` is where `played` writes its files.
SimResult runCommand(SimulatedRecorder& recorder, const QStringList& args,
                     const QString& serviceDir);

// The folder `played` writes in: DIR/velmor-sim.
QString playedFolder(const QString& serviceDir);

// Where `played CH` writes: DIR/velmor-sim/played-CH.wav, the hard name reduced to
// letters, digits, "-" and "_".
QString playedPath(const QString& serviceDir, const QString& hardName);

}  // namespace sim
