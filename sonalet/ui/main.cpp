// sonalet: the audio editor of the prompts the automatic telephone attendant plays.

#include "files/file_size_signal.h"
#include "sonalet_app.h"

int main(int argc, char* argv[]) {
    files::ignoreFileSizeSignal();
    return sonalet::ui::runSonalet(argc, argv);
}
