// The text-database sections the display and widget toolkit owns.
#pragma once

// Registers the sections with the schema table (at start-up).
void registerDisplaySections();
