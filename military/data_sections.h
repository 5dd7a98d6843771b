// The text-database sections the unit code owns.
#pragma once

// Registers the sections with the schema table (at start-up).
void registerMilitarySections();
