// The rows of the typed lines: a chat line to the chosen group, and the console line.
#pragma once

void registerConsoleHooks();
