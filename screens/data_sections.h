// The text-database sections the game screens owns.
#pragma once

// Registers the sections with the schema table (at start-up).
void registerScreensSections();
