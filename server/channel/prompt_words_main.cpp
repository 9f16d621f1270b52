// Prints every word a channel speaks, one a line: the prompt files to make.

#include <cstdio>

#include "channel/spoken_numbers.h"

int main() {
    for (const QString& w : promptWords()) {
        std::printf("%s\n", w.toUtf8().constData());
    }
    return 0;
}
