#pragma once
// The editor's commands on its one sound: files, clipboard editing, sample-size
// conversion, amplitude effects, undo and redo. The window shows the document
// and calls these; everything the commands ask or tell goes through EditorUi.

#include <QString>
#include <functional>

#include "amplitude.h"
#include "change_journal.h"
#include "editor_ui.h"
#include "sound_document.h"

namespace sonalet {

// The texts of the properties dialog.
struct SoundProperties {
    QString fileName;  // without folder
    QString fileSize;  // "<n> байт"
    QString dataSize;  // "<n> байт"
    QString bits;
    QString channels;         // "1 (моно)"
    QString sampleRate;       // "<n> Гц"
    QString durationSamples;  // "<n> сэмпл."
    QString duration;         // h:m:s.mmm
};

// h:m:s.mmm of `samples` at `rate`: h, m and s without leading zeros, three
// digits of milliseconds.
QString formatDuration(qint64 samples, uint32_t rate);

class SoundEditor {
public:
    // The journal's store file is made in `journalFolder` (the temporary folder
    // by default).
    explicit SoundEditor(EditorUi& ui, const QString& journalFolder = {});

    const SoundDocument& document() const { return doc_; }
    // For the window's cursor and selection moves.
    SoundDocument& document() { return doc_; }
    const ChangeJournal& journal() const { return journal_; }

    const QString& soundFileName() const { return fileName_; }
    bool isModified() const { return journal_.CanUndo(); }
    bool canUndo() const { return journal_.CanUndo(); }
    bool canRedo() const { return journal_.CanRedo(); }

    bool showFormatWarning() const { return showFormatWarning_; }
    void setShowFormatWarning(bool on) { showFormatWarning_ = on; }

    // Playback and recording make the editor busy; most commands then do nothing.
    void setAudioIdle(bool idle) { idle_ = idle; }
    bool isAudioIdle() const { return idle_; }

    // Called with the trimmed file name after "Сохранить как..." wrote the file
    // (never after a failed write): the console link hands it back.
    void setSavedAsHandler(std::function<void(const QString&)> handler) {
        savedAs_ = std::move(handler);
    }

    // Files. A file opened gets back the content a save that a crash cut off would have
    // lost, or the user is told where it is.
    bool loadWaveFile(const QString& name);
    void openWaveFile();
    bool saveWaveFile(bool formatChecked);
    bool saveWaveFileAs();
    void saveSelection();
    void newSound();
    // The save question before the window closes; false when the user cancels.
    bool confirmClose();
    SoundProperties properties() const;

    // Editing.
    void copyChunk();
    void cutChunk();
    void pasteChunk();
    void removeChunk();
    void clearAll();
    void convertSampleSize();
    void undo();
    void redo();

    // Effects.
    void removeDcOffset();
    void changeLevel();
    void normalize();

    // Recording: writes `count` bytes at byte `offset`, over the sound up to its
    // end and growing it beyond; without a sound a new one in `format` is made
    // (offset 0). The old bytes go to the journal as an overwrite and the growth
    // as an insertion, both in `group` and each continuing the group's entry
    // before it, so that one undo takes a whole recording back. The cursor and
    // the selection stay. Works while the audio is busy. False, nothing changed, when the offset
    // lies past the end, the sound would outgrow a WAV file or the journal cannot keep the bytes.
    bool overwriteAndExtend(int32_t group, qint64 offset, const char* bytes, qint64 count,
                            const WaveFormatEx& format);
    int32_t newChangeGroup() { return journal_.NewChangeGroup(); }

    // Mono PCM, 8 bits, 11025 Hz: what the channels play.
    bool isPromptFormat() const;

private:
    // Settles what a save of the file `name` cut off by a crash left (files/leftovers.h).
    void settleCutSave(const QString& name);
    // Tells the user what lies beside the saved file `name` that could not be removed.
    void tellLeftBeside(const QString& name, const QStringList& left);
    bool askSaveChangesAndGoOn();
    bool askConvertFormat();
    void clearSound();
    bool pushChange(TChangeKind kind, qint64 count, qint64 offset, int32_t group,
                    const WaveFormatEx& format, const char* bytes);
    void removeSelection(int32_t group);
    // The effect range: the selection, or the whole sound without one.
    qint64 rangeStart() const;
    qint64 rangeCount() const;
    bool pushRangeBeforeEffect();
    // Journals the effect range and maps it, both at once.
    bool overwriteRange(const amp::SampleMap& map);

    EditorUi& ui_;
    SoundDocument doc_;
    ChangeJournal journal_;
    QString fileName_;
    bool showFormatWarning_ = true;
    bool idle_ = true;
    std::function<void(const QString&)> savedAs_;
};

}  // namespace sonalet
