// The text-database sections the computer players owns.
#pragma once

// Registers the sections with the schema table (at start-up).
void registerAiSections();
