// sonalet: the audio editor of the prompts the automatic telephone attendant plays.

#include "sonalet_app.h"

int main(int argc, char* argv[]) {
    return sonalet::ui::runSonalet(argc, argv);
}
