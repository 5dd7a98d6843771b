// The chat's rows of the screen hook tables: the chat lines, sending a line, the console.
#pragma once

void registerChatHooks();
