// The scripted run: steps read from a file, one a line, run between the frames of the real
// program (a screen to wait for, clicks and keys on named widgets, frames and game days to
// let pass, texts to check, screenshots, the map's zoom and where it is centred, the state
// hash). The run ends with exit code 0 after the last step, or 1 with the failing line named
// on standard error.
#pragma once
#include <string>
#include <vector>

struct ScriptStep {
    int line = 0;                    // 1-based line of the file
    std::string verb;
    std::vector<std::string> args;   // the words after the verb (type and expect-text keep the rest whole)
};

// Reads and checks a script; false with the reason (naming the line) in error.
bool parseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error);

// Loads the script to run with this program; false (reason on standard error) when it cannot.
bool loadScript(const std::string& path);
bool scriptRunning();
// Runs the steps that are due after a frame; posts the quit message when the script ends.
void runScriptSteps();
