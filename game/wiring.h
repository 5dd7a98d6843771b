// The wiring of the subsystems at start-up: each layer above the model installs what the
// layers below reach through their outlets and registers what it owns with their tables.
#pragma once

// Installs and registers everything; the program, the headless runner, the tools and the
// test programs call it once before anything else (a second call changes nothing).
void wireSubsystems();
