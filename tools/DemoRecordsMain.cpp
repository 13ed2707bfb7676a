// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the demo records into the directory given as the one argument, so a
// new user has something to play at once. Run at build time.

#include "tools/DemoRecordWriter.h"
#include "tools/DemoSynth.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    const std::string wave = directory + "/Solmira Demo - Breakbeat.wav";
    const std::string ogg = directory + "/Solmira Demo - Acid Loop.ogg";
    if (!tools::DemoRecordWriter::writeWave(wave, tools::DemoSynth::breakbeat())) {
        std::fprintf(stderr, "solmira_demo_records: could not write %s\n", wave.c_str());
        return 1;
    }
    if (!tools::DemoRecordWriter::writeOggVorbis(ogg, tools::DemoSynth::acidLoop(), "Solmira Demo - Acid Loop")) {
        std::fprintf(stderr, "solmira_demo_records: could not write %s\n", ogg.c_str());
        return 1;
    }
    return 0;
}
